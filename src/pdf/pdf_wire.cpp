/*
 * Moves length-prefixed frames over a stream socket and turns the PDF records into payload bytes
 * and back. A frame is an 8-byte little-endian length followed by that many bytes, the first of
 * which decodeMessage splits off as the message code. The payload holds no field names, so an
 * encoder and its decoder must list the same fields in the same order. Socket functions and
 * request decoders report failure by returning false or nothing, while the model and pixel
 * decoders throw. decodePdfModel checks counts as it reads and the cross-references once at the
 * end, before it hands the model out.
 */
#include "pdf/pdf_wire.h"

#include "core/limits.h"
#include "pdf/pdf_model.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/uio.h>

namespace tessaro {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left for poll(); -1 waits without end.
int remainingMs(const std::optional<Clock::time_point> &deadline) {
  if (!deadline) {
    return -1;
  }
  // Rounded up, so that a wait that ends has reached the deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  // A deadline already passed gives 0, so poll() still reports what is ready at that moment but
  // does not block. The cap keeps the cast to int in range.
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1'000'000));
}

// The time left is worked out anew on each turn, so signals that interrupt poll() do not lengthen
// the wait. True may also mean an error or a hang-up on the socket; the recv or sendmsg that
// follows finds that out.
bool waitFor(int fd, short events, const std::optional<Clock::time_point> &deadline) {
  while (true) {
    pollfd p{fd, events, 0};
    const int ms = remainingMs(deadline);
    const int r = poll(&p, 1, ms);
    if (r > 0) {
      return true;
    }
    if (r == 0 || errno != EINTR) {
      return false;
    }
  }
}

// The deadline covers the whole read, not each piece. A stream may split the data anywhere: if 3
// of 8 bytes arrive first, the next recv asks for 5 at offset 3. A size of 0 succeeds without
// touching the socket.
bool readExactly(int fd, char *data, size_t size,
                 const std::optional<Clock::time_point> &deadline) {
  size_t done = 0;
  while (done < size) {
    if (!waitFor(fd, POLLIN, deadline)) {
      return false;
    }
    const ssize_t n = recv(fd, data + done, size - done, 0);
    // A result of 0 means the peer closed its end, so the missing bytes will not come. EINTR and
    // EAGAIN only lead back to the wait.
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      return false;
    }
    if (n > 0) {
      done += static_cast<size_t>(n);
    }
  }
  return true;
}

// Sends the frame made of `parts`, after its length, without first copying them into one
// buffer: a model is megabytes, and a copy would be fresh memory to fault in.
bool sendFrame(int fd, std::initializer_list<QByteArrayView> parts,
               const std::optional<Clock::time_point> &deadline) {
  quint64 size = 0;
  for (const QByteArrayView p : parts) {
    size += static_cast<quint64>(p.size());
  }
  // Counts the parts alone, not its own 8 bytes, as readFrame expects.
  const quint64 length = qToLittleEndian(size);
  // iovec has no const form, hence the casts; sendmsg only reads through these pointers.
  std::vector<iovec> left{{const_cast<quint64 *>(&length), sizeof length}};
  for (const QByteArrayView p : parts) {
    left.push_back({const_cast<char *>(p.data()), static_cast<size_t>(p.size())});
  }
  size_t first = 0;
  while (first < left.size()) {
    // An empty payload leaves a zero-length part at the head. Without this skip sendmsg would send
    // 0 bytes, `first` would not move and the loop would not end.
    if (left[first].iov_len == 0) {
      ++first;
      continue;
    }
    if (!waitFor(fd, POLLOUT, deadline)) {
      return false;
    }
    msghdr message{};
    message.msg_iov = left.data() + first;
    message.msg_iovlen = left.size() - first;
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE would by
    // default end the process.
    ssize_t n = sendmsg(fd, &message, MSG_NOSIGNAL);
    if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return false;
    }
    // Steps over what was sent. With parts of 8, 1 and 100 bytes and n = 50, the first two are
    // used up, the third moves on by 41 and keeps 59, and the break leaves `first` on it. After
    // EINTR or EAGAIN n is negative and nothing moves.
    for (; n > 0; ++first) {
      const size_t taken = std::min(static_cast<size_t>(n), left[first].iov_len);
      left[first].iov_base = static_cast<char *>(left[first].iov_base) + taken;
      left[first].iov_len -= taken;
      n -= static_cast<ssize_t>(taken);
      if (left[first].iov_len > 0) {
        break;
      }
    }
  }
  return true;
}

// The elements go out as raw memory, unlike fields written with <<, so T must be a plain type
// without pointers, and both ends must agree on its size and byte order.
template <typename T> void writeVector(QDataStream &s, const std::vector<T> &v) {
  s << static_cast<quint64>(v.size());
  s.writeRawData(reinterpret_cast<const char *>(v.data()), static_cast<int>(v.size() * sizeof(T)));
}

// Here `maxCount` is a number of bytes, not of elements: a limit of 100 allows 25 four-byte
// values. The check comes before resize, so a false count cannot ask for more memory than the
// limit.
template <typename T> void readVector(QDataStream &s, std::vector<T> &v, qint64 maxCount) {
  quint64 n = 0;
  s >> n;
  if (s.status() != QDataStream::Ok || n > static_cast<quint64>(maxCount) / sizeof(T)) {
    throw std::runtime_error("malformed PDF model");
  }
  v.resize(n);
  if (s.readRawData(reinterpret_cast<char *>(v.data()), static_cast<int>(n * sizeof(T))) !=
      static_cast<int>(n * sizeof(T))) {
    throw std::runtime_error("malformed PDF model");
  }
}

// A flag comes first, and the value follows only when the flag is true.
template <typename T> void writeOptional(QDataStream &s, const std::optional<T> &v) {
  s << v.has_value();
  if (v) {
    s << *v;
  }
}

// An earlier value is dropped even when none follows. The stream's status is not checked here, so
// the caller must check it before relying on the result.
template <typename T> void readOptional(QDataStream &s, std::optional<T> &v) {
  bool has = false;
  s >> has;
  v.reset();
  if (has) {
    T value;
    s >> value;
    v = std::move(value);
  }
}

// Reads a counted list element by element, so a false count ends at the end of the data.
template <typename T, typename ReadOne>
void readList(QDataStream &s, std::vector<T> &v, qint64 maxCount, ReadOne readOne) {
  quint64 n = 0;
  s >> n;
  // Unlike in readVector, the limit counts elements here.
  if (n > static_cast<quint64>(maxCount)) {
    throw std::runtime_error("malformed PDF model");
  }
  v.clear();
  // The list grows only as elements are read, and the first failed read ends the loop. The
  // half-filled last element does not get out, because the status check below throws.
  for (quint64 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
    readOne(v.emplace_back());
  }
  if (s.status() != QDataStream::Ok) {
    throw std::runtime_error("malformed PDF model");
  }
}

// Where each code unit of the text comes from, as stretches: a run's units follow one another,
// so a stretch (run, first index, length) stands for many units, and a separator is a stretch
// of run -1. Sent in place of the two per-unit lists, which are most of a model's size.
void writeUnitSources(QDataStream &s, const std::vector<int32_t> &item,
                      const std::vector<int32_t> &idx) {
  // For example, item {0,0,0,-1,1,1} with idx {0,1,2,-1,5,6} becomes (0,0,3), (-1,-1,1), (1,5,2).
  // Both lists must have the same length.
  std::vector<int32_t> stretches;
  for (size_t i = 0; i < item.size();) {
    size_t j = i + 1;
    const bool separator = item[i] == -1 && idx[i] == -1;
    // Within a run the index must rise by one per unit; in a separator stretch it stays at -1. Any
    // other step starts a new stretch.
    while (j < item.size() && item[j] == item[i] &&
           (separator ? idx[j] == -1 : idx[j] == idx[i] + static_cast<int32_t>(j - i))) {
      ++j;
    }
    stretches.insert(stretches.end(), {item[i], idx[i], static_cast<int32_t>(j - i)});
    i = j;
  }
  writeVector(s, stretches);
}

void readUnitSources(QDataStream &s, std::vector<int32_t> &item, std::vector<int32_t> &idx,
                     size_t units) {
  std::vector<int32_t> stretches;
  // In the worst case each unit is a stretch of its own, three int32 values or 12 bytes, so 10
  // units allow at most 120 bytes.
  readVector(s, stretches, static_cast<qint64>(units) * 3 * static_cast<qint64>(sizeof(int32_t)));
  item.reserve(units);
  idx.reserve(units);
  for (size_t k = 0; k + 2 < stretches.size(); k += 3) {
    const int32_t run = stretches[k], first = stretches[k + 1], length = stretches[k + 2];
    // Tested before anything is appended: `item` never outgrows `units`, so the subtraction cannot
    // wrap, and `first + u` cannot overflow. Run and index must be -1 together or not at all.
    // Whether the run exists is left to consistent().
    if (length <= 0 || static_cast<size_t>(length) > units - item.size() ||
        (run == -1) != (first == -1) || (run != -1 && first > INT32_MAX - length)) {
      throw std::runtime_error("malformed PDF model");
    }
    item.insert(item.end(), static_cast<size_t>(length), run);
    for (int32_t u = 0; u < length; ++u) {
      idx.push_back(run == -1 ? -1 : first + u);
    }
  }
  // The loop passes over one or two leftover values, so they are refused here, as are stretches
  // that cover fewer units than the text has.
  if (stretches.size() % 3 != 0 || item.size() != units) {
    throw std::runtime_error("malformed PDF model");
  }
}

// Every index of the model points where it may, so that no later step reads out of bounds.
bool consistent(const DocumentModel &m, const PdfContent &c) {
  // The lists used side by side must match in length: one source per code unit of the text, one
  // digest per visual item.
  if (c.cItem.size() != static_cast<size_t>(m.text.size()) || c.cIdx.size() != c.cItem.size() ||
      c.digests.size() != m.vis.size() || c.pages.empty()) {
    return false;
  }
  for (const TextRun &r : c.items) {
    if (r.page < 0 || static_cast<size_t>(r.page) >= c.pages.size() || r.xs.empty()) {
      return false;
    }
  }
  for (size_t i = 0; i < c.cItem.size(); ++i) {
    const int32_t run = c.cItem[i], idx = c.cIdx[i];
    if (run == -1 && idx == -1) {
      continue;
    }
    // The entry after idx must exist too, since a unit lies between two neighbouring edges: with 4
    // entries in xs, idx may be 0 to 2.
    if (run < 0 || static_cast<size_t>(run) >= c.items.size() || idx < 0 ||
        static_cast<size_t>(idx) + 1 >= c.items[static_cast<size_t>(run)].xs.size()) {
      return false;
    }
  }
  for (const VisualItem &v : m.vis) {
    if (v.page < 0 || static_cast<size_t>(v.page) >= c.pages.size()) {
      return false;
    }
  }
  // Role ranges must be non-empty, ascending and inside the text, and may touch but not overlap:
  // after 0 to 5, a range from 5 to 9 passes and one from 4 to 9 fails.
  int after = 0;
  for (const RoleRange &r : m.roles) {
    if (r.s < after || r.e <= r.s || r.e > m.text.size()) {
      return false;
    }
    after = r.e;
  }
  return true;
}

// A payload of fixed fields, written in order.
template <typename... Fields> QByteArray encodeFields(const Fields &...fields) {
  QByteArray out;
  // No stream version is set, so Qt's default applies, and both ends must run with the same
  // default.
  QDataStream s(&out, QIODevice::WriteOnly);
  (s << ... << fields);
  return out;
}

// Reads the fields back in order; false unless they fill the payload exactly.
template <typename... Fields> bool decodeFields(const QByteArray &payload, Fields &...fields) {
  QDataStream s(payload);
  (s >> ... >> fields);
  // Bytes left over count as malformed too, so a payload with a longer layout is not accepted for
  // its first fields.
  return s.status() == QDataStream::Ok && s.atEnd();
}

} // namespace

QDataStream &operator<<(QDataStream &s, const Rect &r) { return s << r.x0 << r.y0 << r.x1 << r.y1; }
QDataStream &operator>>(QDataStream &s, Rect &r) { return s >> r.x0 >> r.y0 >> r.x1 >> r.y1; }

// These nested operators are part of the model's layout as well: a change here calls for a new
// PDF_MODEL_FORMAT.
QDataStream &operator<<(QDataStream &s, const PdfSignature &g) {
  s << g.name << g.ca;
  writeOptional(s, g.date);
  return s << g.end << g.key << g.field;
}
QDataStream &operator>>(QDataStream &s, PdfSignature &g) {
  s >> g.name >> g.ca;
  readOptional(s, g.date);
  return s >> g.end >> g.key >> g.field;
}

QDataStream &operator<<(QDataStream &s, const VisualItem &v) {
  // Kind and subtype travel as a single name, from which the reader restores both.
  s << visualKindName(v.kind, v.subtype) << v.visible << v.page << v.r << v.field << v.text;
  writeOptional(s, v.sig);
  return s << v.w << v.h << v.pos << v.vi << v.alt;
}
QDataStream &operator>>(QDataStream &s, VisualItem &v) {
  QString kind;
  s >> kind >> v.visible >> v.page >> v.r >> v.field >> v.text;
  v.kind = visualKindFromName(kind);
  // For an annotation the name read is itself the subtype; the other kinds have none.
  v.subtype = v.kind == VisualKind::Annotation ? kind : QString();
  readOptional(s, v.sig);
  return s >> v.w >> v.h >> v.pos >> v.vi >> v.alt;
}

// Takes the frame by value so that a caller can move it in. A frame of one byte is a message with
// an empty payload, and an empty one has no code and gives nothing. The code is not compared with
// the known requests or statuses.
std::optional<PdfMessage> decodeMessage(QByteArray frame) {
  if (frame.isEmpty()) {
    return std::nullopt;
  }
  const auto code = static_cast<quint8>(frame[0]);
  // In place: a model is megabytes, and a copy would be fresh memory to fault in.
  frame.remove(0, 1);
  return PdfMessage{code, std::move(frame)};
}

// Sends the bytes as they are, so a frame meant for decodeMessage must already begin with its
// code.
bool writeFrame(int fd, const QByteArray &frame, std::optional<Clock::time_point> deadline) {
  return sendFrame(fd, {QByteArrayView(frame)}, deadline);
}

// The peer receives the same bytes as from writeFrame with code and payload joined.
bool writeMessage(int fd, const PdfMessage &message, std::optional<Clock::time_point> deadline) {
  const char code = static_cast<char>(message.code);
  return sendFrame(fd, {QByteArrayView(&code, 1), QByteArrayView(message.payload)}, deadline);
}

// One deadline covers both the length and the body. After a failure part of a frame may be left in
// the stream, so the next read would not start at a frame's beginning and the connection cannot be
// used further.
std::optional<QByteArray> readFrame(int fd, std::optional<Clock::time_point> deadline) {
  quint64 length = 0;
  if (!readExactly(fd, reinterpret_cast<char *>(&length), sizeof length, deadline)) {
    return std::nullopt;
  }
  length = qFromLittleEndian(length);
  // Checked before the buffer is allocated, so a false length cannot claim memory beyond the
  // limit.
  if (length > static_cast<quint64>(limits::PDF_MAX_MESSAGE)) {
    return std::nullopt;
  }
  // The buffer needs no clearing: readExactly either fills it completely or the frame is dropped.
  QByteArray frame(static_cast<qsizetype>(length), Qt::Uninitialized);
  if (!readExactly(fd, frame.data(), frame.size(), deadline)) {
    return std::nullopt;
  }
  return frame;
}

QDataStream &operator<<(QDataStream &s, const PdfReadNotes &n) {
  s << n.repaired;
  writeVector(s, n.slowPages);
  writeVector(s, n.cutPages);
  writeOptional(s, n.textCutAt);
  writeVector(s, n.partPages);
  writeVector(s, n.scannedPages);
  writeVector(s, n.unreadScanPages);
  return s;
}

// A plain function rather than operator>>, because readVector needs the byte limit `most`. The
// order must follow the operator above.
void readNotes(QDataStream &s, PdfReadNotes &n, qint64 most) {
  s >> n.repaired;
  readVector(s, n.slowPages, most);
  readVector(s, n.cutPages, most);
  readOptional(s, n.textCutAt);
  readVector(s, n.partPages, most);
  readVector(s, n.scannedPages, most);
  readVector(s, n.unreadScanPages, most);
}

// The model's layout on the wire; a payload of another layout is refused whole rather than read
// askew. Raised whenever a field is added or changed.
constexpr quint8 PDF_MODEL_FORMAT = 2;

// A text run's flags, one bit each.
enum RunFlag : quint8 { RUN_UNSURE = 1, RUN_BOLD = 2, RUN_ITALIC = 4, RUN_ROTATED = 8 };
constexpr quint8 RUN_FLAGS = RUN_UNSURE | RUN_BOLD | RUN_ITALIC | RUN_ROTATED;

// A bold italic run gives 2 + 4 = 6.
quint8 runFlags(const TextRun &r) {
  return static_cast<quint8>((r.unsure ? RUN_UNSURE : 0) | (r.bold ? RUN_BOLD : 0) |
                             (r.italic ? RUN_ITALIC : 0) | (r.rotated ? RUN_ROTATED : 0));
}

void setRunFlags(TextRun &r, quint8 flags) {
  // Unknown bits are refused rather than ignored: 18 is 16 + 2, and 16 lies outside the mask of
  // 15.
  if ((flags & ~RUN_FLAGS) != 0) {
    throw std::runtime_error("malformed PDF model");
  }
  r.unsure = (flags & RUN_UNSURE) != 0;
  r.bold = (flags & RUN_BOLD) != 0;
  r.italic = (flags & RUN_ITALIC) != 0;
  r.rotated = (flags & RUN_ROTATED) != 0;
}

// `model.pdf` must be set. The file bytes and the document id are not written; decodePdfModel
// takes them as arguments.
QByteArray encodePdfModel(const DocumentModel &model) {
  const PdfContent &c = *model.pdf;
  // Room for the bulk (the text, the runs with their edges) up front, so that the buffer is not
  // copied each time it grows.
  qsizetype bulk = 2 * model.text.size();
  for (const TextRun &r : c.items) {
    bulk += 96 + 4 * static_cast<qsizetype>(r.xs.size());
  }
  QByteArray out;
  out.reserve(bulk + 4096);
  QDataStream s(&out, QIODevice::WriteOnly);
  // The format goes first, so that the decoder can refuse another layout before it reads anything
  // else.
  s << PDF_MODEL_FORMAT << model.text << static_cast<qint32>(model.hints);
  s << static_cast<quint64>(model.roles.size());
  for (const RoleRange &r : model.roles) {
    s << static_cast<qint32>(r.s) << static_cast<qint32>(r.e) << static_cast<quint8>(r.role);
  }
  writeOptional(s, model.modified);
  s << static_cast<quint64>(model.vis.size());
  for (const VisualItem &v : model.vis) {
    s << v;
  }
  s << static_cast<quint64>(c.pages.size());
  for (const PdfPage &p : c.pages) {
    s << p.w << p.h;
  }
  s << static_cast<quint64>(c.items.size());
  for (const TextRun &r : c.items) {
    s << static_cast<qint32>(r.page) << r.x << r.base << r.fh << r.top << r.h << r.w;
    writeVector(s, r.xs);
    s << runFlags(r);
  }
  // The number of units is not sent; the reader takes it from the text, which must therefore come
  // earlier in the stream.
  writeUnitSources(s, c.cItem, c.cIdx);
  s << static_cast<quint64>(c.sigs.size());
  for (const PdfSignature &g : c.sigs) {
    s << g;
  }
  writeVector(s, c.digests);
  s << c.notes;
  return out;
}

// Builds the model in local objects and returns it only after the last check, so a caller gets a
// whole model or an exception.
DocumentModel decodePdfModel(const QByteArray &payload, const QByteArray &fileBytes, quint64 doc) {
  QDataStream s(payload);
  const qint64 most = payload.size(); // no count can exceed the bytes that would carry it
  DocumentModel m;
  m.kind = DocKind::Pdf;
  auto c = std::make_shared<PdfContent>();
  c->bytes = fileBytes;
  c->doc = doc;
  quint8 format = 0;
  s >> format;
  // An empty payload ends here too, since the failed read leaves the format at 0.
  if (format != PDF_MODEL_FORMAT) {
    throw std::runtime_error("PDF model of another format");
  }
  qint32 hints = 0;
  s >> m.text >> hints;
  m.hints = hints;
  readList(s, m.roles, most, [&](RoleRange &r) {
    qint32 rs = 0, re = 0;
    quint8 role = 0;
    s >> rs >> re >> role;
    // Checked before the cast, so that no undeclared value enters the enum. Label is taken as the
    // highest role; one added after it must move this bound.
    if (role > static_cast<quint8>(TextRole::Label)) {
      throw std::runtime_error("malformed PDF model");
    }
    r = {rs, re, static_cast<TextRole>(role)};
  });
  readOptional(s, m.modified);
  readList(s, m.vis, most, [&](VisualItem &v) { s >> v; });
  readList(s, c->pages, most, [&](PdfPage &p) { s >> p.w >> p.h; });
  readList(s, c->items, most, [&](TextRun &r) {
    qint32 page = 0;
    s >> page >> r.x >> r.base >> r.fh >> r.top >> r.h >> r.w;
    r.page = page;
    readVector(s, r.xs, most);
    quint8 flags = 0;
    s >> flags;
    setRunFlags(r, flags);
  });
  readUnitSources(s, c->cItem, c->cIdx, static_cast<size_t>(m.text.size()));
  readList(s, c->sigs, most, [&](PdfSignature &g) { s >> g; });
  readVector(s, c->digests, most);
  readNotes(s, c->notes, most);
  // Also catches failed reads that readOptional and the plain fields let pass. It must run before
  // `c` is moved into the model.
  if (s.status() != QDataStream::Ok || !s.atEnd() || !consistent(m, *c)) {
    throw std::runtime_error("malformed PDF model");
  }
  m.pdf = std::move(c);
  return m;
}

QByteArray encodeLoadRequest(const LoadRequest &request) {
  return encodeFields(request.doc, request.bytes);
}

std::optional<LoadRequest> decodeLoadRequest(const QByteArray &payload) {
  LoadRequest r;
  if (!decodeFields(payload, r.doc, r.bytes)) {
    return std::nullopt;
  }
  return r;
}

QByteArray encodeDrawRequest(const DrawRequest &request) {
  return encodeFields(request.doc, request.page, request.scale, request.bytes);
}

// Checks the layout alone: page and scale come back as they were sent.
std::optional<DrawRequest> decodeDrawRequest(const QByteArray &payload) {
  DrawRequest r;
  if (!decodeFields(payload, r.doc, r.page, r.scale, r.bytes)) {
    return std::nullopt;
  }
  return r;
}

// The size limit counts characters, not languages. "ita+eng" passes, while "+ita", "ita+" and
// "ita++eng" fail, because each '+' needs a name on both sides.
bool validOcrLanguages(const QString &langs) {
  if (langs.isEmpty() || langs.size() > limits::OCR_MAX_LANGUAGES) {
    return false;
  }
  bool afterPlus = true; // at the start, or after a '+': a name must follow
  for (const QChar c : langs) {
    const char16_t u = c.unicode();
    if (u == u'+') {
      if (afterPlus) {
        return false;
      }
      afterPlus = true;
      continue;
    }
    // The ASCII ranges are spelled out, so accented letters, '/' and '.' are refused.
    const bool nameChar = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                          (u >= u'0' && u <= u'9') || u == u'_';
    if (!nameChar) {
      return false;
    }
    afterPlus = false;
  }
  return !afterPlus;
}

QByteArray encodeRecogniseRequest(const RecogniseRequest &request) {
  return encodeFields(request.doc, request.bytes, request.langs);
}

std::optional<RecogniseRequest> decodeRecogniseRequest(const QByteArray &payload) {
  RecogniseRequest r;
  if (!decodeFields(payload, r.doc, r.bytes, r.langs) || !validOcrLanguages(r.langs)) {
    return std::nullopt;
  }
  return r;
}

QByteArray encodeOcrProgress(const OcrProgress &progress) {
  return encodeFields(progress.done, progress.total);
}

// Accepts 0 <= done <= total, so 0 of 0 is valid.
std::optional<OcrProgress> decodeOcrProgress(const QByteArray &payload) {
  OcrProgress p;
  if (!decodeFields(payload, p.done, p.total) || p.done < 0 || p.total < p.done) {
    return std::nullopt;
  }
  return p;
}

QByteArray encodePixels(const PdfPagePixels &pixels) {
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s << static_cast<qint32>(pixels.width) << static_cast<qint32>(pixels.height)
    << static_cast<qint32>(pixels.stride) << pixels.rgb;
  return out;
}

PdfPagePixels decodePixels(const QByteArray &payload) {
  QDataStream s(payload);
  qint32 w = 0, h = 0, stride = 0;
  PdfPagePixels p;
  s >> w >> h >> stride >> p.rgb;
  // The signs are tested first and the products are taken in 64 bits, so they cannot overflow.
  // Rows are packed at three bytes a pixel: 100 by 50 pixels need a stride of 300 and 15,000
  // bytes. An empty picture of 0 by 0 passes.
  const bool fits = s.status() == QDataStream::Ok && w >= 0 && h >= 0 &&
                    static_cast<qint64>(w) * h <= limits::PDF_MAX_DRAW_PIXELS &&
                    static_cast<qint64>(stride) == 3ll * w &&
                    static_cast<qint64>(stride) * h == p.rgb.size();
  if (!fits) {
    throw std::runtime_error("malformed page pixels");
  }
  p.width = w;
  p.height = h;
  p.stride = stride;
  return p;
}

} // namespace tessaro
