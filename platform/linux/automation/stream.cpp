// "ADODB.Stream" for what callers do with it: bytes written in binary mode, read back as
// text decoded by a charset name (the names web pages declare), on iconv.

#include <algorithm>
#include <array>
#include <cerrno>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/code_page.h"
#include "platform/linux/automation/component.h"
#include "platform/linux/automation/value_conversions.h"
#include "platform/linux/unique_iconv.h"

namespace brisel::platform {

namespace {

// Values of the Type property. Write takes only binary and ReadText only text, and Type changes
// while open only at position 0. So a caller writes bytes, sets Position to 0, then sets Type to
// text before reading.
constexpr int32_t kTypeBinary = 1;
constexpr int32_t kTypeText = 2;
// Stands in for each byte iconv rejects, and for an incomplete sequence at the end of the input.
constexpr char16_t kReplacement = u'\uFFFD';

// How a charset name decodes: by iconv under its name there, or by the code-page conversion
// of the platform for the system's own GBK (so that GBK text reads back exactly).
struct Charset {
  std::u16string_view name;
  const char* iconvName;  // null: code page 936
};

// Names as callers spell them, each tied to an iconv name or to null for the code-page path.
// Several aliases share one target, and FindCharset returns the first match in this order.
constexpr std::array<Charset, 52> kCharsets{{
    {u"utf-8", "UTF-8"},
    {u"unicode", "UTF-16LE"},
    {u"utf-16", "UTF-16LE"},
    {u"utf-16le", "UTF-16LE"},
    {u"unicodefffe", "UTF-16BE"},
    {u"utf-16be", "UTF-16BE"},
    {u"gbk", nullptr},
    {u"gb2312", nullptr},
    {u"x-gbk", nullptr},
    {u"cp936", nullptr},
    {u"gb18030", "GB18030"},
    {u"big5", "CP950"},
    {u"shift_jis", "CP932"},
    {u"x-sjis", "CP932"},
    {u"sjis", "CP932"},
    {u"euc-jp", "EUC-JP"},
    {u"x-euc-jp", "EUC-JP"},
    {u"euc-kr", "CP949"},
    {u"ks_c_5601-1987", "CP949"},
    {u"iso-8859-1", "ISO-8859-1"},
    {u"iso-8859-2", "ISO-8859-2"},
    {u"iso-8859-3", "ISO-8859-3"},
    {u"iso-8859-4", "ISO-8859-4"},
    {u"iso-8859-5", "ISO-8859-5"},
    {u"iso-8859-6", "ISO-8859-6"},
    {u"iso-8859-7", "ISO-8859-7"},
    {u"iso-8859-8", "ISO-8859-8"},
    {u"iso-8859-9", "ISO-8859-9"},
    {u"iso-8859-10", "ISO-8859-10"},
    {u"iso-8859-11", "ISO-8859-11"},
    {u"iso-8859-13", "ISO-8859-13"},
    {u"iso-8859-14", "ISO-8859-14"},
    {u"iso-8859-15", "ISO-8859-15"},
    {u"iso-8859-16", "ISO-8859-16"},
    {u"latin1", "ISO-8859-1"},
    {u"windows-874", "CP874"},
    {u"windows-1250", "CP1250"},
    {u"windows-1251", "CP1251"},
    {u"windows-1252", "CP1252"},
    {u"windows-1253", "CP1253"},
    {u"windows-1254", "CP1254"},
    {u"windows-1255", "CP1255"},
    {u"windows-1256", "CP1256"},
    {u"windows-1257", "CP1257"},
    {u"windows-1258", "CP1258"},
    {u"koi8-r", "KOI8-R"},
    {u"koi8-u", "KOI8-U"},
    {u"us-ascii", "ASCII"},
    {u"ascii", "ASCII"},
    {u"big5-hkscs", "BIG5-HKSCS"},
    {u"tis-620", "TIS-620"},
    {u"utf-7", "UTF-7"},
}};

// A linear scan that ignores ASCII case, so "UTF-8" and "utf-8" find the same entry. A name not
// listed gives null, which CharsetProperty and ReadText both treat as failure.
const Charset* FindCharset(std::u16string_view name) {
  for (const Charset& charset : kCharsets) {
    if (EqualsIgnoringAsciiCase(name, charset.name)) return &charset;
  }
  return nullptr;
}

// Bytes of an encoding to UTF-16; each byte that does not decode becomes U+FFFD.
std::u16string DecodeWithIconv(const char* encoding, const uint8_t* bytes, std::size_t count) {
  std::u16string out;
  // If iconv does not know the name, the result is an empty string, not a failure.
  const UniqueIconv converter(iconv_open("UTF-16LE", encoding));
  if (!converter) return out;
  auto* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  std::size_t inLeft = count;
  // Output room for one pass. When it fills, iconv reports E2BIG and the loop empties it and goes
  // on, so this size only sets how many passes a long input takes.
  std::vector<char> buffer(4 * count + 16);
  while (inLeft > 0) {
    char* outPointer = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t converted = iconv(converter.Get(), &in, &inLeft, &outPointer, &outLeft);
    // Saved at once, before push_back or the next iconv call can change errno.
    const int error = errno;
    const std::size_t produced = buffer.size() - outLeft;
    // iconv writes UTF-16LE, so each pair is the low then the high byte of one unit: 0x41 0x00
    // becomes U+0041.
    for (std::size_t k = 0; k + 1 < produced; k += 2) {
      out.push_back(static_cast<char16_t>(static_cast<uint8_t>(buffer[k]) | (static_cast<uint8_t>(buffer[k + 1]) << 8)));
    }
    // Any result but -1 means all remaining input converted.
    if (converted != static_cast<std::size_t>(-1)) break;
    // Buffer full: its units are already appended, so the next pass reuses the whole buffer.
    if (error == E2BIG) continue;
    out.push_back(kReplacement);
    if (error == EINVAL) break;  // an incomplete sequence at the end
    ++in;                        // EILSEQ: one byte that does not decode
    --inLeft;
    // Resets the conversion state so the next pass starts cleanly after the skipped byte.
    iconv(converter.Get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

std::u16string DecodeGbk(const uint8_t* bytes, std::size_t count) {
  // The code-page call returns 0 for a zero length, which the check below would also treat as no
  // text.
  if (count == 0) return {};
  const char* source = reinterpret_cast<const char*>(bytes);
  // Two passes. The first, with no buffer and count 0, only counts units; the second writes
  // exactly that many. A count of 0 or less means the bytes gave nothing.
  const int n = MultiByteToWideChar(kCodePage936, 0, source, static_cast<int>(count), nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(kCodePage936, 0, source, static_cast<int>(count), out.data(), n);
  return out;
}

// A byte-order mark of the charset at the start of the stream is not part of the text.
std::size_t ByteOrderMarkLength(const Charset& charset, const std::vector<uint8_t>& bytes) {
  auto startsWith = [&](std::initializer_list<uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
  };
  // GBK entries have no iconv name and so never strip a mark.
  const std::string_view name = charset.iconvName != nullptr ? charset.iconvName : "";
  // Only the three Unicode targets have a mark. "utf-8" starting EF BB BF skips 3 bytes, and
  // "unicode" or "utf-16" starting FF FE skips 2.
  if (name == "UTF-8" && startsWith({0xEF, 0xBB, 0xBF})) return 3;
  if (name == "UTF-16LE" && startsWith({0xFF, 0xFE})) return 2;
  if (name == "UTF-16BE" && startsWith({0xFE, 0xFF})) return 2;
  return 0;
}

class Stream final : public Component {
 public:
  // Each member name goes to its handler. False means the call failed: an unknown name, a wrong
  // argument count, or a state the member refuses.
  bool Invoke(const MemberCall& call) override {
    if (call.Is(u"Type")) return TypeProperty(call);
    if (call.Is(u"Mode")) return ModeProperty(call);
    if (call.Is(u"Position")) return PositionProperty(call);
    if (call.Is(u"Charset")) return CharsetProperty(call);
    // Opening an open stream fails. A fresh open starts with no bytes at position 0 and keeps
    // Type, Mode and Charset.
    if (call.Is(u"Open") && call.IsMethod(0)) {
      if (open_) return false;
      open_ = true;
      bytes_.clear();
      position_ = 0;
      call.result = Value{};
      return true;
    }
    // Closing discards the contents, so text must be read before Close.
    if (call.Is(u"Close") && call.IsMethod(0)) {
      if (!open_) return false;
      open_ = false;
      bytes_.clear();
      position_ = 0;
      call.result = Value{};
      return true;
    }
    if (call.Is(u"Write") && call.IsMethod(1)) return Write(call.Argument(0), call.result);
    if (call.Is(u"ReadText") && (call.IsMethod(0) || call.IsMethod(1))) return ReadText(call);
    return false;
  }

 private:
  bool TypeProperty(const MemberCall& call) {
    if (call.IsRead()) {
      call.result = Value{type_};
      return true;
    }
    if (!call.IsWrite()) return false;
    const std::optional<int32_t> type = ValueToInt32(call.Argument(0));
    if (!type || (*type != kTypeBinary && *type != kTypeText)) return false;
    if (open_ && position_ != 0) return false;  // changes only at the start
    type_ = *type;
    return true;
  }

  bool ModeProperty(const MemberCall& call) {
    if (call.IsRead()) {
      call.result = Value{mode_};
      return true;
    }
    if (!call.IsWrite() || open_) return false;  // set before opening
    const std::optional<int32_t> mode = ValueToInt32(call.Argument(0));
    // Any non-negative integer is stored and read back as given.
    if (!mode || *mode < 0) return false;
    mode_ = *mode;
    return true;
  }

  bool PositionProperty(const MemberCall& call) {
    // Reading and setting both need an open stream.
    if (!open_) return false;
    if (call.IsRead()) {
      call.result = Value{static_cast<int32_t>(position_)};
      return true;
    }
    if (!call.IsWrite()) return false;
    const std::optional<int32_t> position = ValueToInt32(call.Argument(0));
    // The position may be anywhere from 0 to the current length inclusive; at the length, the next
    // Write appends.
    if (!position || *position < 0 || static_cast<std::size_t>(*position) > bytes_.size()) return false;
    position_ = static_cast<std::size_t>(*position);
    return true;
  }

  // A name the stream does not know fails and leaves the charset as it was.
  bool CharsetProperty(const MemberCall& call) {
    if (call.IsRead()) {
      call.result = Value{charset_};
      return true;
    }
    if (!call.IsWrite()) return false;
    const std::optional<std::u16string> name = ValueToString(call.Argument(0));
    // The caller's spelling is stored, not the table's, so reading Charset returns the name as
    // set; the lookup only checks that the name exists.
    if (!name || FindCharset(*name) == nullptr) return false;
    if (open_ && position_ != 0) return false;
    charset_ = *name;
    return true;
  }

  bool Write(const Value& buffer, Value& result) {
    const auto* array = std::get_if<ByteArray>(&buffer.data);
    // Needs an open binary stream and a byte-array argument; anything else, a string for one,
    // fails.
    if (!open_ || type_ != kTypeBinary || array == nullptr) return false;
    const std::vector<uint8_t>& bytes = array->bytes;
    // Overwrites from the position and grows the stream when the bytes run past the end. At
    // position 2 of 4 bytes, 5 bytes give end 7: the stream grows to 7 and the position becomes 7.
    const std::size_t end = position_ + bytes.size();
    if (end > bytes_.size()) bytes_.resize(end);
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ = end;
    result = Value{};
    return true;
  }

  // Reads the rest of the stream (the only count taken is -1, all of it).
  bool ReadText(const MemberCall& call) {
    if (!open_ || type_ != kTypeText) return false;
    // A count is optional; when given it must convert to -1.
    if (!call.arguments.empty()) {
      const std::optional<int32_t> count = ValueToInt32(call.Argument(0));
      if (!count || *count != -1) return false;
    }
    const Charset* charset = FindCharset(charset_);
    if (charset == nullptr) return false;
    std::size_t start = position_;
    // A mark is skipped only when reading from the very start; a read from a later position takes
    // the bytes as they are.
    if (start == 0) start = ByteOrderMarkLength(*charset, bytes_);
    std::size_t count = bytes_.size() - start;
    const std::string_view encoding = charset->iconvName != nullptr ? charset->iconvName : "";
    // For UTF-16 an odd count loses its last byte: 5 bytes after the mark decode as 2 units.
    if (encoding.starts_with("UTF-16")) count &= ~static_cast<std::size_t>(1);  // a lone last byte is no unit
    std::u16string text;
    if (count > 0) {
      const uint8_t* data = bytes_.data() + start;
      // A null iconvName selects the code-page path for GBK; otherwise iconv decodes under the
      // table's name.
      text = charset->iconvName == nullptr ? DecodeGbk(data, count) : DecodeWithIconv(charset->iconvName, data, count);
    }
    call.result = Value{std::move(text)};
    // The whole rest is consumed, so a second ReadText without moving Position returns an empty
    // string.
    position_ = bytes_.size();
    return true;
  }

  // A new stream is text with charset "unicode" (UTF-16LE), so a caller sets Type to binary before
  // the first Write.
  int32_t type_ = kTypeText;
  int32_t mode_ = 0;
  bool open_ = false;
  std::vector<uint8_t> bytes_;
  std::size_t position_ = 0;
  std::u16string charset_ = u"unicode";
};

}  // namespace

// Each call makes a new, closed stream.
ComponentRef CreateStream() { return MakeComponent<Stream>(); }

}  // namespace brisel::platform
