// The application-update information a server sends at connect: a gzip'd XML document,
// inflated with a size cap and parsed without DTD, entities or network. Whatever loads is
// walked and saved again.
//
// Input: one selector byte (bit 0: the rest is XML text, gzip'd here first, so that the parser
// sees documents; otherwise the rest is the gzip stream as it comes).

#include "fuzz/FuzzSupport.h"

#include "Core/Connection/zoJxtThread.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"

#include <zlib.h>

namespace {

QByteArray Gzip(const QByteArray& plain) {
  z_stream stream{};
  if (deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
  stream.avail_in = uInt(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(qsizetype(stream.total_out));
  deflateEnd(&stream);
  return out;
}

int Walk(const TXmlNode& node, int depth) {
  int count = 1;
  if (depth > 64)
    return count;
  for (const QString& name : node.AttributeNames())
    count += node.Attribute(name).size() > 0 ? 1 : 0;
  for (TXmlNode child = node.FirstChild(); child; child = child.NextSibling())
    count += Walk(child, depth + 1);
  return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  const QByteArray bytes = (input.Selector & 1) ? Gzip(input.Bytes()) : input.Bytes();
  try {
    const TXmlDocument document = ReadUpdateManifest(bytes);
    if (const TXmlNode root = document.DocumentElement()) {
      Walk(root, 0);
      (void)document.SaveToBytes();
    }
  } catch (const Exception&) {
  }
  return 0;
}
