/*
 * Turns result codes and message keys into text in the caller's language. Each lookup first makes
 * sure the shared vocabulary holds the rows below and the Lokt error texts, then brings the
 * language name to the spelling used in the rows, translates the key and, where arguments are
 * given, fills the placeholders through FormatText. AnsiGetJxtErrorMsg adds a per-thread copy of
 * an error text for callers that need a plain C pointer, and FreeJxtErrorMsg gives that copy up.
 * The vocabulary is shared between threads, the C text is not.
 */
#include "jxtsrl/jxtUtils.h"

#include "jxtsrl/LoktErrors.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

namespace jxtsrl {

// Each row is key, language and UTF-8 text, with a key repeated for the three languages. The
// JXT_Error_ keys end in the negated result code, so GetJxtErrorMsg reaches -4 through
// JXT_Error_4; renaming one breaks that lookup. Placeholders are filled by position, so a
// translation has to use its %d and %s in the same order as the others, or name indexes such as
// %1:d. Rows between the BEGIN and END markers come from the script; rows written by hand belong
// below the END marker.
const TLocalizationInfo kJxtMessageTexts[] = {
    // clang-format off
    // BEGIN generated rows (jxtsrl/tools/gen_messages.py)
    {"JXT_Error_0", "English", "No errors"},
    {"JXT_Error_0", "Russian", "Нет ошибок"},
    {"JXT_Error_0", "Ukrainian", "Немає помилок"},
    {"JXT_Error_1", "English", "Error configuring connection"},
    {"JXT_Error_1", "Russian", "Ошибка при настройке соединения"},
    {"JXT_Error_1", "Ukrainian", "Помилка при настроюваннi з'єднання"},
    {"JXT_Error_2", "English", "Connection request rejected"},
    {"JXT_Error_2", "Russian", "Запрос на соединение с сервером доступа отвергнут"},
    {"JXT_Error_2", "Ukrainian", "Запит на з'єднання iз сервером доступу вiдкинутий"},
    {"JXT_Error_3", "English", "Error opening log-file"},
    {"JXT_Error_3", "Russian", "Ошибка при открытии log-файла"},
    {"JXT_Error_3", "Ukrainian", "Помилка при вiдкриттi log-файлу"},
    {"JXT_Error_4", "English", "Invalid connection handle"},
    {"JXT_Error_4", "Russian", "Неверный номер соединения"},
    {"JXT_Error_4", "Ukrainian", "Невiрний номер з'єднання"},
    {"JXT_Error_5", "English", "Connection is not established"},
    {"JXT_Error_5", "Russian", "Соединение не установлено"},
    {"JXT_Error_5", "Ukrainian", "З'єднання не встановлене"},
    {"JXT_Error_6", "English", "Write error"},
    {"JXT_Error_6", "Russian", "Ошибка записи в соединение"},
    {"JXT_Error_6", "Ukrainian", "Помилка запису в з'єднання"},
    {"JXT_Error_7", "English", "Read error"},
    {"JXT_Error_7", "Russian", "Ошибка чтения из соединения"},
    {"JXT_Error_7", "Ukrainian", "Помилка читання iз з'єднання"},
    {"JXT_Error_8", "English", "Trading System returned error condition"},
    {"JXT_Error_8", "Russian", "Торговая система вернула код ошибки"},
    {"JXT_Error_8", "Ukrainian", "Торговельна система повернула код помилки"},
    {"JXT_Error_9", "English", "Not enough memory"},
    {"JXT_Error_9", "Russian", "Не достаточно памяти"},
    {"JXT_Error_9", "Ukrainian", "Не досить пам'ятi"},
    {"JXT_Error_10", "English", "Compression/decompression error"},
    {"JXT_Error_10", "Russian", "Ошибка компрессии/декомпрессии данных"},
    {"JXT_Error_10", "Ukrainian", "Помилка компресiї/декомпресiї даних"},
    {"JXT_Error_11", "English", "Constructing refresh packet"},
    {"JXT_Error_11", "Russian", "Идет сборка пакета запроса обновлений"},
    {"JXT_Error_11", "Ukrainian", "Iде складання пакета запиту вiдновлень"},
    {"JXT_Error_12", "English", "Empty refresh packet"},
    {"JXT_Error_12", "Russian", "Пустой пакет запроса обновлений"},
    {"JXT_Error_12", "Ukrainian", "Порожнiй пакет запиту вiдновлень"},
    {"JXT_Error_13", "English", "Critical error"},
    {"JXT_Error_13", "Russian", "Критическая ошибка"},
    {"JXT_Error_13", "Ukrainian", "Критична помилка"},
    {"JXT_Error_14", "English", "Invalid table handle"},
    {"JXT_Error_14", "Russian", "Неверный дескриптор таблицы"},
    {"JXT_Error_14", "Ukrainian", "Невiрний дескриптор таблицi"},
    {"JXT_Error_15", "English", "Connection broken (timed out)"},
    {"JXT_Error_15", "Russian", "Связь c сервером доступа нарушена (истек период ожидания ответа)"},
    {"JXT_Error_15", "Ukrainian", "Зв'язок c сервером доступу порушено (минув перiод очiкування вiдповiдi)"},
    {"JXT_Error_16", "English", "Unknown error"},
    {"JXT_Error_16", "Russian", "Неизвестная ошибка"},
    {"JXT_Error_16", "Ukrainian", "Невiдома помилка"},
    {"JXT_Error_17", "English", "Invalid value passed as argument to JXTSRL.DLL function"},
    {"JXT_Error_17", "Russian", "В качестве аргумента функции библиотеки JXTSRL.DLL передан недопустимый параметр"},
    {"JXT_Error_17", "Ukrainian", "Як аргумент функцiї бiблiотеки JXTSRL.DLL переданий неприпустимий параметр"},
    {"JXT_Error_18", "English", "Rejected by Trading System"},
    {"JXT_Error_18", "Russian", "Транзакция отвергнута торговой системой"},
    {"JXT_Error_18", "Ukrainian", "Транзакцiя вiдкинута торговельною системою"},
    {"JXT_Error_19", "English", "Trading System is temporarily unavailable"},
    {"JXT_Error_19", "Russian", "Торговая система недоступна в настоящий момент"},
    {"JXT_Error_19", "Ukrainian", "Торговельна система недоступна в даний момент"},
    {"JXT_Error_20", "English", "You are not logged into Trading System"},
    {"JXT_Error_20", "Russian", "Вы не зарегистрировались в торговой системе"},
    {"JXT_Error_20", "Ukrainian", "Ви не зареєструвалися в торговельнiй системi"},
    {"JXT_Error_21", "English", "You version of JXTSRL.DLL client library is not supported"},
    {"JXT_Error_21", "Russian", "Версия вашей библиотеки JXTSRL.DLL не поддерживается сервером досупа"},
    {"JXT_Error_21", "Ukrainian", "Версiя вашої бiблiотеки JXTSRL.DLL не пiдтримується сервером досупу"},
    {"JXT_Error_22", "English", "Error 22"},
    {"JXT_Error_22", "Russian", "Ошибка 22"},
    {"JXT_Error_22", "Ukrainian", "Помилка 22"},
    {"JXT_Error_23", "English", "Error 23"},
    {"JXT_Error_23", "Russian", "Ошибка 23"},
    {"JXT_Error_23", "Ukrainian", "Помилка 23"},
    {"JXT_Error_24", "English", "Error 24"},
    {"JXT_Error_24", "Russian", "Ошибка 24"},
    {"JXT_Error_24", "Ukrainian", "Помилка 24"},
    {"JXT_Error_25", "English", "Error 25"},
    {"JXT_Error_25", "Russian", "Ошибка 25"},
    {"JXT_Error_25", "Ukrainian", "Помилка 25"},
    {"JXT_Error_26", "English", "Error 26"},
    {"JXT_Error_26", "Russian", "Ошибка 26"},
    {"JXT_Error_26", "Ukrainian", "Помилка 26"},
    {"JXT_Error_27", "English", "Error 27"},
    {"JXT_Error_27", "Russian", "Ошибка 27"},
    {"JXT_Error_27", "Ukrainian", "Помилка 27"},
    {"JXT_Error_28", "English", "Error 28"},
    {"JXT_Error_28", "Russian", "Ошибка 28"},
    {"JXT_Error_28", "Ukrainian", "Помилка 28"},
    {"JXT_Error_29", "English", "Error 29"},
    {"JXT_Error_29", "Russian", "Ошибка 29"},
    {"JXT_Error_29", "Ukrainian", "Помилка 29"},
    {"JXT_Error_30", "English", "Error registering on the server"},
    {"JXT_Error_30", "Russian", "Ошибка регистрации в торговой системе"},
    {"JXT_Error_30", "Ukrainian", "Помилка реєстрацiї в торговельнiй системi"},
    {"JXT_Error_31", "English", "Cannot handle request. Too slow connection"},
    {"JXT_Error_31", "Russian", "Невозможно установить соединение с сервером доступа, связь постоянно рвется на этапе регистрации"},
    {"JXT_Error_31", "Ukrainian", "Неможливо встановити з'єднання iз сервером доступу, зв'язок постiйно рветься на етапi реєстрацiї"},
    {"JXT_Error_32", "English", "Cryptoprovider error"},
    {"JXT_Error_32", "Russian", "Криптографическая ошибка"},
    {"JXT_Error_32", "Ukrainian", "Криптографiчна помилка"},
    {"JXT_Error_33", "English", "Another JXT*() function call is in progress"},
    {"JXT_Error_33", "Russian", "Предыдущий вызов одной из функций библиотеки JXTSRL.DLL еще не завершен"},
    {"JXT_Error_33", "Ukrainian", "Попереднiй виклик однiєї з функцiй бiблiотеки JXTSRL.DLL ще не завершений"},
    {"JXT_Error_34", "English", "Function is not supported"},
    {"JXT_Error_34", "Russian", "Функция не реализована"},
    {"JXT_Error_34", "Ukrainian", "Функцiя не реалiзована"},
    {"JXT_Error_35", "English", "Function interrupted by asynchronous JxtDisconnect"},
    {"JXT_Error_35", "Russian", "Функция прервана асинхронным вызовом JxtDisconnect"},
    {"JXT_Error_35", "Ukrainian", "Функція перервана асинхронним викликом JxtDisconnect"},
    {"JXT_Error_36", "English", "Error loading interface from the trading system"},
    {"JXT_Error_36", "Russian", "Ошибка при загрузке интерфейса торговой системы"},
    {"JXT_Error_36", "Ukrainian", "Помилка при завантаженні інтерфейсу торговельнiй системi"},
    {"jxtsrl_IOErrorRead", "English", "Read operation timed out"},
    {"jxtsrl_IOErrorRead", "Russian", "Истек таймаут при чтении"},
    {"jxtsrl_IOErrorRead", "Ukrainian", "Минув таймаут при читаннi"},
    {"jxtsrl_IOErrorWrite", "English", "Write operation timed out"},
    {"jxtsrl_IOErrorWrite", "Russian", "Истек таймаут при записи"},
    {"jxtsrl_IOErrorWrite", "Ukrainian", "Минув таймаут при записi"},
    {"jxtsrl_RefusedErr", "English", "[901] Trading System is unavailable"},
    {"jxtsrl_RefusedErr", "Russian", "[901] Торговый сервер не доступен"},
    {"jxtsrl_RefusedErr", "Ukrainian", "[901] Торговельний сервер не доступний"},
    {"jxtsrl_UnknownMedia", "English", "[903] Unknown communication media"},
    {"jxtsrl_UnknownMedia", "Russian", "[903] Неизвестный способ соединения"},
    {"jxtsrl_UnknownMedia", "Ukrainian", "[903] Невiдомий спосiб з'єднання"},
    {"jxtsrl_BadParamsArg", "English", "[904] Invalid pointer in Params argument [JxtConnect]"},
    {"jxtsrl_BadParamsArg", "Russian", "[904] Неверный указатель в аргументе Params [JxtConnect]"},
    {"jxtsrl_BadParamsArg", "Ukrainian", "[904] Невiрний показник в аргументi Params [JxtConnect]"},
    {"jxtsrl_NoCPAvailable", "English", "[905] Unable to decrypt data - cryptoprovider not found"},
    {"jxtsrl_NoCPAvailable", "Russian", "[905] Невозможно расшифровать данные - криптопровайдер не найден"},
    {"jxtsrl_NoCPAvailable", "Ukrainian", "[905] Неможливо розшифрувати данi - криптопровайдер не знайдений"},
    {"jxtsrl_LongParamsArg", "English", "[906] Invalid string or pointer passed as function's argument"},
    {"jxtsrl_LongParamsArg", "Russian", "[906] В качестве аргумента функции передана недопустимая строка или указатель"},
    {"jxtsrl_LongParamsArg", "Ukrainian", "[906] Як аргумент функції передана неподустімая рядок або покажчик"},
    {"jxtsrl_BeforeInit", "English", "[907] Error setting up secure channel with the server"},
    {"jxtsrl_BeforeInit", "Russian", "[907] Не удается установить защищенный сеанс связи с сервером"},
    {"jxtsrl_BeforeInit", "Ukrainian", "[907] Не вдається встановити захищений сеанс зв'язку iз сервером"},
    {"jxtsrl_NoSecureConn", "English", "[908] Unable to decrypt data - secure channel is not set up"},
    {"jxtsrl_NoSecureConn", "Russian", "[908] Невозможно расшифровать данные - защищенное соединение не установлено"},
    {"jxtsrl_NoSecureConn", "Ukrainian", "[908] Неможливо розшифрувати данi - захищене з'єднання не встановлене"},
    {"jxtsrl_NoServerTime", "English", "[909] Unable to get server time"},
    {"jxtsrl_NoServerTime", "Russian", "[909] Невозможно узнать время сервера"},
    {"jxtsrl_NoServerTime", "Ukrainian", "[909] Неможливо довiдатися час сервера"},
    {"jxtsrl_ConnectTimeout", "English", "[910] Connection timedout"},
    {"jxtsrl_ConnectTimeout", "Russian", "[910] Истек таймаут при установке соединения с сервером"},
    {"jxtsrl_ConnectTimeout", "Ukrainian", "[910] Минув таймаут при установцi з'єднання iз сервером"},
    {"jxtsrl_TooLongUserId", "English", "[911] USERID length cannot exceed %d chars"},
    {"jxtsrl_TooLongUserId", "Russian", "[911] Длина идентификатора пользователя не должна превышать %d символов"},
    {"jxtsrl_TooLongUserId", "Ukrainian", "[911] Довжина iдентифiкатора користувача не повинна перевищувати %d символiв"},
    {"jxtsrl_TooLongServerId", "English", "[912] SERVER length cannot exceed %d chars"},
    {"jxtsrl_TooLongServerId", "Russian", "[912] Длина идентификатора сервера не должна превышать %d символов"},
    {"jxtsrl_TooLongServerId", "Ukrainian", "[912] Довжина iдентифiкатора сервера не повинна перевищувати %d символiв"},
    {"jxtsrl_BadServerReply", "English", "[913] Bogus data received from server, it looks like this is not Bridge (msgtype=%d, msglen=%d, unclen=%d)"},
    {"jxtsrl_BadServerReply", "Russian", "[913] Сервер вернул данные неизвестного формата, вероятнее всего Вы пытаетесь подключиться не к Шлюзу (msgtype=%d, msglen=%d, unclen=%d)"},
    {"jxtsrl_BadServerReply", "Ukrainian", "[913] Сервер повернув данi невiдомого формату, найiмовiрнiше Ви намагаєтеся пiдключитися не до UlsoBridge (msgtype=%d, msglen=%d, unclen=%d)"},
    {"jxtsrl_NoServerAddress", "English", "[914] No server IP specified"},
    {"jxtsrl_NoServerAddress", "Russian", "[914] Не задан IP-адрес сервера"},
    {"jxtsrl_NoServerAddress", "Ukrainian", "[914] Не заданий IP-Адрес серверу"},
    {"jxtsrl_BadReplyPacket", "English", "[915] Server returned wrong or too big packet (msgtype=%d, msglen=%d, unclen=%d)"},
    {"jxtsrl_BadReplyPacket", "Russian", "[915] Сервер вернул неправильный или слишком большой пакет данных (msgtype=%d, msglen=%d, unclen=%d)"},
    {"jxtsrl_BadReplyPacket", "Ukrainian", "[915] Сервер повернув неправильний або занадто великий пакет даних (msgtype=%d, msglen=%d, unclen=%d)"},
    {"jxtsrl_NewServerRecon", "English", "[916] Transaction execution result is unknown, because you have reconnected to another server"},
    {"jxtsrl_NewServerRecon", "Russian", "[916] Невозможно узнать результат исполнения транзакции. Во время исполнения произошел реконнект к другому серверу"},
    {"jxtsrl_NewServerRecon", "Ukrainian", "[916] Неможливо довiдатися про результат виконання транзакцiї. Пiд час виконання вiдбувся реконнект до iншого сервера"},
    {"jxtsrl_SessionIdChanged", "English", "[917] Unable to reconnect to backup server, because the trading session ID has changed"},
    {"jxtsrl_SessionIdChanged", "Russian", "[917] Невозможно переключиться на резервный сервер, поскольку изменился идентификатор торговой сессии"},
    {"jxtsrl_SessionIdChanged", "Ukrainian", "[917] Неможливо переключитися на резервний сервер, оскільки змінився ідентифікатор торговельної сесії"},
    {"jxtsrl_SigningNotFound", "English", "[918] Digital signature cryptoprovider '%s' is not supported."},
    {"jxtsrl_SigningNotFound", "Russian", "[918] Криптопровайдер ЭЦП '%s' не поддерживается."},
    {"jxtsrl_SigningNotFound", "Ukrainian", "[918] Криптопровайдер ЕЦП '%s' не пiдтримується."},
    {"jxtsrl_EncryptNotFound", "English", "[919] Encryption cryptoprovider '%s' is not supported."},
    {"jxtsrl_EncryptNotFound", "Russian", "[919] Криптопровайдер шифрования '%s' не поддерживается."},
    {"jxtsrl_EncryptNotFound", "Ukrainian", "[919] Криптопровайдер шифрування '%s' не пiдтримується."},
    {"jxtsrl_BadIfaceCount", "English", "[036] Market description loaded must contain exactly one interface, not %d"},
    {"jxtsrl_BadIfaceCount", "Russian", "[036] Загруженное описание рынка должно содержать один интерфейс, а не %d"},
    {"jxtsrl_BadIfaceCount", "Ukrainian", "[036] Завантажений опис ринку повинен мiстити один iнтерфейс, а не %d"},
    {"jxtsrl_InvalidSeqNums", "English", "[801] Invalid snapshot format"},
    {"jxtsrl_InvalidSeqNums", "Russian", "[801] Неверный формат данных (snapshot)"},
    {"jxtsrl_InvalidSeqNums", "Ukrainian", "[801] Невiрний формат даних (snapshot)"},
    {"jxtsrl_NoTableInSnap", "English", "[802] Snapshot does not contain the table reqrested"},
    {"jxtsrl_NoTableInSnap", "Russian", "[802] Снепшот не содержит запрошенную таблицу"},
    {"jxtsrl_NoTableInSnap", "Ukrainian", "[802] Снепшот не містить запитану таблицю"},
    // END generated rows
    // The library's own: a probe answered with something that is not a balance reply.
    {"jxtsrl_ProbeBadReply", "English", "[910] The server %s answered the connection probe with an unexpected reply"},
    {"jxtsrl_ProbeBadReply", "Russian", "[910] Сервер %s ответил на проверку соединения неожиданными данными"},
    {"jxtsrl_ProbeBadReply", "Ukrainian", "[910] Сервер %s вiдповiв на перевiрку з'єднання неочiкуваними даними"},
    // clang-format on
};

// Counted from the array itself, so a row added above is registered without another change.
const std::size_t kJxtMessageTextCount = sizeof(kJxtMessageTexts) / sizeof(kJxtMessageTexts[0]);

// Threads that arrive during the first fill wait until it is done, so none translates from a
// half-filled vocabulary. If a Put throws, call_once does not count the run as done and the next
// caller fills it again.
void InitJxtVocabulary() {
  static std::once_flag once;
  std::call_once(once, [] {
    TVocabulary& vocabulary = TVocabulary::Instance();
    vocabulary.Put(kJxtMessageTexts, kJxtMessageTextCount);
    vocabulary.Put(kLoktErrorTexts, kLoktErrorTextCount);
  });
}

// Trims the ends, lowers ASCII letters and raises a leading one, so "  rUSSIAN " becomes
// "Russian", the spelling of the rows. Other bytes, those of UTF-8 letters included, stay as they
// are, whatever the C locale. Blank or empty input gives an empty string.
std::string NormalizeLanguage(std::string_view language) {
  const auto first = language.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return {};
  const auto last = language.find_last_not_of(" \t\r\n");
  std::string result(language.substr(first, last - first + 1));
  for (char& ch : result)
    if (ch >= 'A' && ch <= 'Z')
      ch = char(ch - 'A' + 'a');
  if (result[0] >= 'a' && result[0] <= 'z')
    result[0] = char(result[0] - 'a' + 'A');
  return result;
}

std::string GetJxtErrorMsg(int32_t errCode, std::string_view language) {
  InitJxtVocabulary();
  // Replaces a code outside the known range before it is negated: one above jxtOk or below
  // jxtErrLowest reads as the unknown error, while -33 becomes the key JXT_Error_33.
  if (errCode > jxtOk || errCode < jxtErrLowest)
    errCode = jxtErrUnknown;
  return TVocabulary::Translate("JXT_Error_" + std::to_string(-errCode),
                                NormalizeLanguage(language));
}

namespace {

// The thread's error text lives on the heap behind a plain pointer, which stays readable for
// the thread's whole life. Its owner frees it when the thread's objects are destroyed (at
// process exit before the library's own end code runs) and leaves the pointer null, so a
// later FreeJxtErrorMsg finds nothing to free instead of a destroyed string.
thread_local std::string* t_errorMsg = nullptr;

struct TErrorMsgOwner {
  // Never read: writing it is a use of the thread-local owner, and that use is what makes the
  // thread create it and run its destructor later.
  bool Armed = false;
  ~TErrorMsgOwner() {
    delete t_errorMsg;
    t_errorMsg = nullptr;
  }
};
thread_local TErrorMsgOwner t_errorMsgOwner;

} // namespace

// The pointer belongs to the calling thread and stays valid until that thread calls this function
// again, calls FreeJxtErrorMsg or ends. A caller that keeps the text longer has to copy it.
const char* AnsiGetJxtErrorMsg(int32_t errCode, std::string_view language) {
  // Built before the stored text is touched, so a failure during translation leaves the earlier
  // text, and pointers to it, intact.
  std::string text = GetJxtErrorMsg(errCode, language);
  // The string is created on the first call and after each FreeJxtErrorMsg; other calls reuse the
  // object and replace its content.
  if (!t_errorMsg) {
    t_errorMsgOwner.Armed = true; // registers the owner's destructor for this thread
    t_errorMsg = new std::string();
  }
  *t_errorMsg = std::move(text);
  return t_errorMsg->c_str();
}

// Frees the text of the calling thread only, so a thread that asked for a text has to call it
// itself or leave the text to its owner at thread end. A second call, or one without an earlier
// text, deletes null, which does nothing. The null pointer is also what lets AnsiGetJxtErrorMsg
// start afresh.
void FreeJxtErrorMsg() {
  delete t_errorMsg;
  t_errorMsg = nullptr;
}

std::string Localize(std::string_view key, std::string_view language) {
  InitJxtVocabulary();
  return TVocabulary::Translate(key, NormalizeLanguage(language));
}

// The translation is chosen before the arguments go in, so each language supplies its own
// placeholders: jxtsrl_TooLongUserId in English with 12 gives "[911] USERID length cannot exceed
// 12 chars".
std::string Localize(std::string_view key, std::string_view language,
                     std::initializer_list<TFormatArg> args) {
  return FormatText(Localize(key, language), args);
}

// Scans the format once from left to right. After the percent sign a placeholder may have an index
// with a colon, a minus, a width, and a point with a precision, and it ends with a type letter.
// Arguments are taken in order through next; an index moves next, so "%1:s %s" shows arguments 1
// and 2, counted from 0. Each argument knows its own kind, so a string given to %d is printed as
// it is instead of being misread as a number.
std::string FormatText(std::string_view format, std::initializer_list<TFormatArg> args) {
  const std::vector<TFormatArg> list(args);
  std::string out;
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < format.size()) {
    const char ch = format[i++];
    // A percent sign that ends the format has nothing after it to read and is copied like any
    // other character.
    if (ch != '%' || i >= format.size()) {
      out += ch;
      continue;
    }
    if (format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Position of the percent sign, kept so that an unfinished or unknown placeholder can be
    // copied out as written.
    const std::size_t specStart = i - 1;
    // Widths, precisions and indexes stop growing at 4096: no message is that wide, and a
    // longer run of digits must neither overflow nor ask for gigabytes of padding.
    auto readNumber = [&](int& value) {
      bool any = false;
      value = 0;
      while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
        // The cap is applied at each digit, so the largest step is 4096 * 10 + 9 = 40969, well
        // inside int. "99999" goes through 9, 99, 999, 4096 and 4096, and all its digits are still
        // consumed.
        value = std::min(value * 10 + (format[i++] - '0'), 4096);
        any = true;
      }
      return any;
    };
    int number = 0;
    // The first number may be an index or a width; only a colon after it tells which. In "%2:8s"
    // the 2 selects the argument and the 8 is read further down as the width, in "%8s" the 8
    // itself is the width.
    bool haveNumber = readNumber(number);
    if (haveNumber && i < format.size() && format[i] == ':') {
      // Placeholders after this one go on from here, because next is the shared position and not a
      // copy.
      next = std::size_t(number);
      ++i;
      haveNumber = false;
    }
    bool left = false;
    if (i < format.size() && format[i] == '-') {
      left = true;
      ++i;
    }
    // The width pads with blanks even when written with a leading zero: "%05d" reads 5 and shows
    // 42 as three blanks and 42. Zeros come from the precision, as in "%.5d", which gives 00042.
    int width = 0;
    if (haveNumber)
      width = number;
    else
      readNumber(width);
    // -1 stands for no precision. A point without digits sets 0, which matters for strings: "%.s"
    // prints nothing, while "%s" prints the whole text.
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      readNumber(precision);
    }
    // The format ended before a type letter, so the rest, such as "%-5", is copied as written and
    // no argument is used.
    if (i >= format.size()) {
      out.append(format.substr(specStart));
      break;
    }
    const char type = format[i++];
    std::string text;
    // Without an argument left, text stays empty, so the placeholder disappears or leaves blanks
    // for its width: with no arguments "[%s]" gives "[]" and "[%3d]" gives brackets around three
    // blanks. An index past the end of the list has the same result, since next then lies beyond
    // it.
    if (next < list.size()) {
      const TFormatArg& arg = list[next++];
      const int64_t* integer = std::get_if<int64_t>(&arg);
      const std::string* string = std::get_if<std::string>(&arg);
      // Room for the longest result: a 64-bit decimal takes up to 20 characters with its sign,
      // plus the terminator.
      char buffer[32];
      switch (std::tolower(static_cast<unsigned char>(type))) {
      case 'd':
        if (integer) {
          std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(*integer));
          text = buffer;
          // The precision is the least number of digits, so zeros go between the sign and the
          // digits: "%.3d" with -5 gives -005. A longer number is not cut.
          if (precision > 0) {
            const bool negative = text[0] == '-';
            std::string digits = negative ? text.substr(1) : text;
            if (int(digits.size()) < precision)
              digits.insert(0, std::size_t(precision) - digits.size(), '0');
            text = negative ? "-" + digits : digits;
          }
        } else {
          text = *string;
        }
        break;
      case 'u':
        // Keeps the low 32 bits, so -1 prints as 4294967295.
        if (integer) {
          std::snprintf(buffer, sizeof buffer, "%llu",
                        static_cast<unsigned long long>(uint32_t(*integer)));
          text = buffer;
        } else {
          text = *string;
        }
        break;
      case 'x':
        if (integer) {
          // Upper-case digits whichever way the type is written; a value that fits in
          // 32 bits (signed or not) is shown as its 32-bit pattern, -1 as FFFFFFFF.
          const bool narrow = *integer >= INT32_MIN && *integer <= int64_t(UINT32_MAX);
          // A value outside that range uses its full 64 bits: 4294967296 prints as 100000000.
          std::snprintf(buffer, sizeof buffer, "%llX",
                        narrow ? static_cast<unsigned long long>(uint32_t(*integer))
                               : static_cast<unsigned long long>(*integer));
          text = buffer;
          // Zeros are put in front of the finished pattern: "%.4x" with 255 gives 00FF, while -1
          // already has eight digits and stays as it is.
          if (precision > 0 && int(text.size()) < precision)
            text.insert(0, std::size_t(precision) - text.size(), '0');
        } else {
          text = *string;
        }
        break;
      case 's':
        text = string ? *string : std::to_string(*integer);
        // For strings the precision is a maximum: "%.3s" cuts "Trading" to "Tra". It counts bytes,
        // not characters, and applies to an integer printed through %s as well.
        if (precision >= 0 && std::size_t(precision) < text.size())
          text.resize(std::size_t(precision));
        break;
      default:
        text = std::string(format.substr(specStart, i - specStart));
        // Gives the argument back, so in "%q %d" with 7 the %d still gets the 7 and the result is
        // "%q 7".
        --next;
        break;
      }
    }
    // Runs for every type after its own formatting, and counts bytes. A text as long as the width
    // or longer is not shortened: "%3s" with "abcd" gives abcd, while "%-3s" with "a" gives a and
    // two blanks.
    if (int(text.size()) < width) {
      const std::string pad(std::size_t(width) - text.size(), ' ');
      if (left)
        text += pad;
      else
        text.insert(0, pad);
    }
    // Finished text goes straight to out and is not scanned again, so a percent sign inside an
    // argument is printed as it is.
    out += text;
  }
  return out;
}

} // namespace jxtsrl
