/*
 * Fetches the wanted entries of an update list one at a time over the connection, unpacks each
 * into the update folder and checks it there before it counts as downloaded. Start requests the
 * first entry; from then on ChunkDone drives the work, collecting chunks in the entry's Data until
 * it is complete, then requesting the next entry and storing the finished one. Errors lead through
 * Fail to Stop, which clears the job queue first, and both success and stopping end in Finish,
 * which reports one result. The current entry, the stopping flag and the modal result are shared
 * by these steps and decide whether a late completion still counts.
 */
#include "Core/Updater/zoUpdateDownload.h"

#include "Base/TaskDialogs.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Updater/zoUpdateApp.h"
#include "Platform/Rtl/Format.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cxxabi.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t kWriteBlock = 1 << 20;
constexpr int64_t kUnknownRemaining = 86'399'000; // a day less a second

// Falls back to the raw type name when demangling fails. The demangler allocates its result with
// malloc, so it must be released with free, which also accepts null.
QString DemangledName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  QString result = QString::fromLatin1(status == 0 && name ? name : type.name());
  std::free(name);
  return result;
}

// The written bytes' CRC-32 and SHA-256, and the file they go to.
class TEntryWriter {
 public:
  // The descriptor is only borrowed: StoreEntry opens and closes it, while the digest context
  // belongs to this object and is freed even when a write throws.
  TEntryWriter(int fd, const QString& name) : fFd(fd), fName(name) {
    fSha = EVP_MD_CTX_new();
    EVP_DigestInit_ex(fSha, EVP_sha256(), nullptr);
  }
  ~TEntryWriter() { EVP_MD_CTX_free(fSha); }
  TEntryWriter(const TEntryWriter&) = delete;
  TEntryWriter& operator=(const TEntryWriter&) = delete;

  // Both checksums cover the bytes as handed in, before they reach the disk. zlib takes a 32-bit
  // length, so callers pass blocks of at most kWriteBlock.
  void Write(const unsigned char* data, size_t size) {
    fCrc = crc32(fCrc, data, uInt(size));
    EVP_DigestUpdate(fSha, data, size);
    // write may accept only part of the block or be interrupted by a signal, so the rest is
    // offered again until all of it is taken.
    for (size_t done = 0; done < size;) {
      const ssize_t wrote = write(fFd, data + done, size - done);
      if (wrote < 0 && errno == EINTR)
        continue;
      if (wrote <= 0)
        throw EUpdateError(
            Format("Cannot write file \"%s\": %s", fName, QString::fromLocal8Bit(strerror(errno))));
      done += size_t(wrote);
    }
    fWritten += size;
  }
  uint64_t Written() const { return fWritten; }
  uint32_t Crc() const { return uint32_t(fCrc); }
  // Finalizes the digest context, so call it once and after the last Write.
  QByteArray Sha256() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(fSha, out, &length);
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
  }

 private:
  int fFd;
  QString fName;
  uLong fCrc = crc32(0, nullptr, 0);
  EVP_MD_CTX* fSha = nullptr;
  uint64_t fWritten = 0;
};

void WriteStored(TEntryWriter& writer, const TUpdatedFile& file) {
  // Stored data is written unchanged, so its length must already equal the unpacked size; this is
  // known before the first byte goes out.
  if (uint64_t(file.Data.size()) != file.Size)
    throw EUpdateError(Format("Size error for file \"%s\"", file.Name));
  const auto* data = reinterpret_cast<const unsigned char*>(file.Data.constData());
  for (size_t done = 0; done < size_t(file.Data.size());) {
    const size_t block = std::min(kWriteBlock, size_t(file.Data.size()) - done);
    writer.Write(data + done, block);
    done += block;
  }
}

// Raw deflate (no zlib header) into exactly `Size` bytes: a stream that ends early, goes on
// beyond the size or is damaged is refused.
void WriteDeflated(TEntryWriter& writer, const TUpdatedFile& file) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK)
    throw EUpdateError(Format("Data error in file \"%s\"", file.Name));
  // At least one byte, so that an entry of size 0 still has a valid buffer; a small file gets a
  // buffer of just its own size.
  std::vector<unsigned char> block(std::min<size_t>(kWriteBlock, std::max<size_t>(file.Size, 1)));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.Data.constData()));
  stream.avail_in = uInt(file.Data.size());
  int status = Z_OK;
  try {
    while (writer.Written() < file.Size) {
      // Never offers more room than the entry has left: with a Size of 2.5 MiB the rounds ask for
      // at most 1 MiB, 1 MiB and 0.5 MiB.
      const size_t want = std::min<uint64_t>(block.size(), file.Size - writer.Written());
      stream.next_out = block.data();
      stream.avail_out = uInt(want);
      status = inflate(&stream, Z_NO_FLUSH);
      const size_t got = want - stream.avail_out;
      if (status != Z_OK && status != Z_STREAM_END)
        throw EUpdateError(Format("Data error in file \"%s\"", file.Name));
      writer.Write(block.data(), got);
      // Leaves the loop at the stream's end or when a round yields nothing; the size check below
      // then tells a short stream from a complete one.
      if (status == Z_STREAM_END || got == 0)
        break;
    }
    if (writer.Written() != file.Size)
      throw EUpdateError(Format("Size error for file \"%s\"", file.Name));
    // The last output byte can arrive before inflate has read the end-of-stream mark, and an entry
    // of size 0 skips the loop altogether. In both cases the status is still Z_OK here.
    if (status != Z_STREAM_END) {
      // The stream must end right here: one more byte of output is one too many.
      unsigned char extra = 0;
      stream.next_out = &extra;
      stream.avail_out = 1;
      status = inflate(&stream, Z_FINISH);
      if (status != Z_STREAM_END || stream.avail_out == 0)
        throw EUpdateError(Format("Size error for file \"%s\"", file.Name));
    }
  } catch (...) {
    // zlib's internal state is not released by unwinding, so it is ended on this path as well as
    // on the normal one.
    inflateEnd(&stream);
    throw;
  }
  inflateEnd(&stream);
}

} // namespace

TUpdateDownload::TUpdateDownload(TTarvoUpdater& updater, const FormatSettings& settings)
    : fUpdater(updater), fSettings(settings) {}

uint32_t TUpdateDownload::Total() const {
  return fUpdater.DownloadSize();
}

// When no entry is wanted, RequestNext requests nothing and the download finishes successfully at
// once.
void TUpdateDownload::Start() {
  fSpeed = -1;
  fRemaining = -1;
  fReceived = 0;
  RequestNext();
  if (fAllRequested && !fCurrent && !fStopping)
    Finish(mrOk);
  Refresh();
}

void TUpdateDownload::RequestNext() {
  TUpdatedFiles& files = fUpdater.Files();
  // Entries that need no download are passed over here, so reaching the end of the list means that
  // everything wanted has been requested, though not yet stored.
  while (fNextIndex < files.Count() && !files.GetFile(fNextIndex)->Wanted())
    ++fNextIndex;
  if (fStopping)
    return;
  if (fNextIndex < files.Count()) {
    fCurrent = files.GetFile(fNextIndex++);
    fCurrent->Received = 0;
    fCurrent->Data.clear();
    IUpdateConnection* connection = fUpdater.Connection();
    auto* job =
        new TTarvoExtDataJob(connection ? connection->InterfaceID() : QString(),
                             QStringLiteral("ZIP64"), fCurrent->ZipOffset, fCurrent->ZipSize);
    // The reference travels with the job and lets HandleChunk find the entry again through the
    // list instead of trusting a pointer.
    job->SetUserRef(UserRefOf(fCurrent));
    job->SetOnDone(TTarvoJobDoneEvent(this, &TUpdateDownload::ChunkDone));
    if (!connection)
      delete job;
    else
      connection->AddJob(job);
    return;
  }
  fCurrent = nullptr;
  fAllRequested = true;
}

void TUpdateDownload::ChunkDone(TTarvoJob* job) {
  // Completions that arrive after a stop or after the final result are dropped, so they can
  // neither store a file nor report a second error.
  if (fStopping || fModalResult != 0)
    return;
  try {
    HandleChunk(job);
  } catch (const Exception& e) {
    // typeid is applied to the caught reference, so the details name the class actually thrown
    // rather than the handler's.
    Fail(e.Message(), QStringLiteral("ErrorClass: ") + DemangledName(typeid(e)));
  } catch (const std::exception& e) {
    Fail(QString::fromLocal8Bit(e.what()),
         QStringLiteral("ErrorClass: ") + DemangledName(typeid(e)));
  }
}

void TUpdateDownload::HandleChunk(TTarvoJob* job) {
  if (!job->Success()) {
    Fail(job->ErrorMsg(), job->ErrorDetails());
    return;
  }
  TUpdatedFile* file = fUpdater.Files().FindByRef(job->UserRef());
  if (!file) {
    Fail(Format("Invalid file ref %u", uint64_t(job->UserRef())), QString());
    return;
  }
  const TJxtMsg* chunk = job->TarvoData();
  const uint32_t length = chunk ? chunk->DataLen : 0;
  if (length == 0) {
    Fail(Format("Premature end of file \"%s\"", file->Name), QString());
    return;
  }
  const auto* extData = dynamic_cast<const TTarvoExtDataJob*>(job);
  const uint64_t offset = extData ? extData->Offset() : 0;
  // Chunks must belong to the current entry and follow each other without a gap. With ZipOffset
  // 1000 and 300 bytes received, only offset 1300 is accepted; a job of another type is refused as
  // well.
  if (file != fCurrent || !extData || offset != uint64_t(file->ZipOffset) + file->Received) {
    Fail(Format("Sequence error receiving file \"%s\"", file->Name), QString());
    return;
  }
  // Received never exceeds ZipSize, so the subtraction cannot wrap: with ZipSize 500 and 300
  // received, at most 200 more bytes are taken.
  if (length > file->ZipSize - file->Received) {
    Fail(Format("Extra data received for file \"%s\"", file->Name), QString());
    return;
  }
  file->Data.append(chunk->Data, qsizetype(length));
  file->Received += length;
  fReceived += length;
  if (file->Received == file->ZipSize) {
    // The next entry is requested before this one is unpacked, so its transfer need not wait for
    // the disk. This moves fCurrent on, hence the local `file` below. If storing throws, the
    // request just made is dealt with by Stop, reached through ChunkDone and Fail.
    RequestNext();
    StoreEntry(fUpdater.Environment().UpdateFolder, *file);
    // Tested only after StoreEntry has returned, so success is not reported before the last file
    // has passed its checks.
    if (fAllRequested && !fCurrent && !fStopping)
      Finish(mrOk);
  }
  Refresh();
}

void TUpdateDownload::StoreEntry(const QString& folder, TUpdatedFile& file) {
  // "a/b/c.txt" gives folder "a/b" and name "c.txt". Without a slash the index is -1, so the
  // folder is empty and mid(0) keeps the whole name.
  const qsizetype slash = file.Name.lastIndexOf(u'/');
  const QString folderPart = slash < 0 ? QString() : file.Name.left(slash);
  const QString namePart = file.Name.mid(slash + 1);
  // The update folder is the program's own; below it nothing is trusted.
  QDir().mkpath(folder);
  const int dir = OpenFolderBelow(folder, folderPart, true);
  if (dir < 0)
    throw EUpdateError(
        Format("Cannot create folder \"%s\" for file \"%s\"", folder + folderPart, namePart));
  const QByteArray encoded = QFile::encodeName(namePart);
  // Replaced, never written through: a link or anything else in its place goes first.
  if (unlinkat(dir, encoded.constData(), 0) != 0 && errno != ENOENT) {
    close(dir);
    throw EUpdateError(Format("Cannot create file \"%s\"", file.Name));
  }
  // O_EXCL makes the open fail if something has taken the name again since the removal above, so
  // the bytes always go into a newly made file.
  const int fd =
      openat(dir, encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    close(dir);
    throw EUpdateError(Format("Cannot create file \"%s\"", file.Name));
  }
  try {
    TEntryWriter writer(fd, file.Name);
    if (file.Compression == 0)
      WriteStored(writer, file);
    else if (file.Compression == 8)
      WriteDeflated(writer, file);
    else
      throw EUpdateError(Format("Unknown compression method %d for file \"%s\"",
                                int(file.Compression), file.Name));
    // The checks run on what was written, so a bad file exists for a moment; the handler below
    // removes it before the error goes on.
    if (writer.Crc() != file.CRC)
      throw EUpdateError(Format("CRC error for file \"%s\"", file.Name));
    if (writer.Sha256() != file.SHA256)
      throw EUpdateError(Format("SHA-256 error for file \"%s\"", file.Name));
    // Set after the last write, which would otherwise renew the time; the access time is left
    // alone. Rounding down keeps the nanoseconds within 0 to 999,999,999 for times before 1970
    // too: -1500 ms becomes -2 s plus 500,000,000 ns.
    const int64_t msecs = file.DateTime.toMSecsSinceEpoch();
    timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(std::floor(double(msecs) / 1000.0));
    times[1].tv_nsec = long((msecs - int64_t(times[1].tv_sec) * 1000) * 1'000'000);
    if (futimens(fd, times) != 0)
      throw EUpdateError(
          Format("Error setting modify-time for file \"%s\": code %d", file.Name, errno));
  } catch (...) {
    close(fd);
    unlinkat(dir, encoded.constData(), 0);
    close(dir);
    throw;
  }
  close(fd);
  close(dir);
  file.Downloaded = true;
  // The received data is not needed once the file is stored.
  file.Data = QByteArray();
}

// Stops before showing the message, so chunks that arrive while the dialog is open are ignored.
void TUpdateDownload::Fail(const QString& message, const QString& details) {
  Stop(mrAbort);
  if (OnCloseDialogs)
    OnCloseDialogs();
  std::unique_ptr<TDialogParameter> box;
  if (!details.isEmpty())
    box = std::make_unique<TdpMemo>(details, true);
  ShowTaskDialogEx(nullptr, QString(), message, {mrOk}, {}, std::move(box), nullptr, StrUpdateError,
                   QString(), zoError, nullptr, 0, mrOk);
}

void TUpdateDownload::Stop(int32_t modalResult) {
  if (fStopping)
    return;
  // The first call fixes the result; a later Stop changes nothing. fCurrent stays set until the
  // queue is cleared, which keeps CloseQuery from letting the window go too early.
  fStopping = true;
  fStopResult = modalResult;
  auto* job = new TTarvoSimpleJob(tjtClearJobQueue);
  job->SetOnDone(TTarvoJobDoneEvent(this, &TUpdateDownload::ClearDone));
  IUpdateConnection* connection = fUpdater.Connection();
  if (connection && connection->AddJob(job))
    return;
  if (!connection)
    delete job;
  // Nothing is queued any more that could still complete.
  fCurrent = nullptr;
  Finish(fStopResult);
}

void TUpdateDownload::ClearDone(TTarvoJob* /*job*/) {
  fCurrent = nullptr;
  Finish(fStopResult);
}

// 0 means not finished yet; the first result is kept and OnFinished is called once.
void TUpdateDownload::Finish(int32_t modalResult) {
  if (fModalResult != 0)
    return;
  if (modalResult == mrOk && OnCloseDialogs)
    OnCloseDialogs();
  fModalResult = modalResult;
  if (OnFinished)
    OnFinished(modalResult);
}

// Confirming an interruption normally does not close at once: Stop runs, the answer stays false
// while an entry is current, and the end comes through OnFinished. A system shutdown asks nothing
// and is never held up.
bool TUpdateDownload::CloseQuery(bool systemShutdown,
                                 const std::function<bool()>& confirmInterrupt) {
  IUpdateConnection* connection = fUpdater.Connection();
  if (!fStopping && fCurrent && connection && connection->Connected()) {
    if (systemShutdown || (confirmInterrupt && confirmInterrupt()))
      Stop(mrCancel);
  }
  return !fCurrent || systemShutdown;
}

// The speed is an average in bytes per millisecond, so `elapsedMs` must count from the start of
// the download. 2,000,000 of 5,000,000 bytes in 4000 ms give 500, leaving 6000 ms. The added 500
// ms turn TimeText's truncation into rounding to the nearest second.
void TUpdateDownload::EstimateTick(int64_t elapsedMs) {
  if (elapsedMs > 0 && fReceived > 0) {
    fSpeed = double(fReceived) / double(elapsedMs);
    const double left = double(Total()) - double(fReceived);
    fRemaining = fSpeed > 0 ? int64_t(std::llround(left / fSpeed)) + 500 : kUnknownRemaining;
  }
  Refresh();
}

void TUpdateDownload::Refresh() {
  if (fCurrent)
    fFileNameText = fCurrent->Name;
  if (fReceived > 0) {
    // A negative remaining time means no estimate exists yet.
    fRemainText = Format(StrProgress, fRemaining < 0 ? QStringLiteral("...") : TimeText(fRemaining),
                         SizeText(fReceived), SizeText(Total()));
    if (fSpeed >= 0)
      fSpeedText = Format("%s/%s", SizeText(int64_t(std::llround(fSpeed * 1000))), StrSecond);
  }
  if (OnRefresh)
    OnRefresh();
}

QString TUpdateDownload::SizeText(int64_t bytes) const {
  const auto number = [this](double value, int decimals) {
    QString text = FloatToStrF(value, ffNumber, 18, decimals, fSettings);
    // Zeros are cut only behind a decimal separator, so "1.50" becomes "1.5" and "2.0" becomes
    // "2", while a whole "100" would stay intact.
    const qsizetype separator = text.lastIndexOf(fSettings.DecimalSeparator);
    if (separator >= 0) {
      while (text.endsWith(u'0'))
        text.chop(1);
      if (text.endsWith(fSettings.DecimalSeparator))
        text.chop(1);
    }
    return text;
  };
  if (bytes < 0)
    return QStringLiteral("#OVFL!");
  if (bytes <= 1023)
    return QString::number(bytes) + u' ' + StrBytes;
  if (bytes <= 1048575)
    return number(double(bytes) / 1024, 1) + u' ' + StrKBytes;
  if (bytes <= 1073741823)
    return number(double(bytes) / 1048576, 2) + u' ' + StrMBytes;
  return number(double(bytes) / 1073741824, 3) + u' ' + StrGBytes;
}

// Parts that are zero are left out: 3,725,000 ms shows 1 hour, 2 minutes and 5 seconds, 3,600,000
// ms only the hour. Below one second the text is still "0" with its unit, and each part ends in a
// blank.
QString TUpdateDownload::TimeText(int64_t milliseconds) const {
  int64_t seconds = milliseconds / 1000;
  QString text;
  if (seconds >= 3600) {
    text += Format("%d %s ", seconds / 3600, StrHour);
    seconds %= 3600;
  }
  if (seconds >= 60) {
    text += Format("%d %s ", seconds / 60, StrMinute);
    seconds %= 60;
  }
  if (seconds > 0 || text.isEmpty())
    text += Format("%d %s ", seconds, StrSecond);
  return text;
}
