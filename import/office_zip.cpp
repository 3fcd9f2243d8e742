/*
 * Opens an office file as a zip archive in memory and streams its XML parts to an event handler.
 * An archive must be opened before its parts are looked up, and a part is then read in pieces that
 * go through libxml2's push parser, whose callbacks forward elements and text. One parse state
 * links the callbacks and the reading loop: a callback records why it stopped, and the loop turns
 * that into a single error text afterwards. Document type declarations are refused, and
 * cancellation and progress are handled between pieces.
 */
#include "import/office_zip.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <unordered_set>

#include "import/table.h"
#include "platform/utf8.h"

namespace mra {

namespace {

// The longest piece of a part the parser may hold unparsed: a tag, a
// comment. Texts come in pieces whatever their length.
constexpr std::size_t kMaxPendingBytes = std::size_t{32} << 20;
// Also the step at which cancellation is polled and progress is reported.
constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

// libxml2 passes a null URI for a name without a namespace; it becomes an empty view, which
// compares normally.
std::string_view View(const xmlChar* text) {
  return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

// Bytes outside A to Z stay as they are, so UTF-8 sequences are not broken.
std::string LowerAscii(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

// Names in a zip can be any bytes, while the error messages that quote them are UTF-8 text.
std::string ValidUtf8(std::string_view text) {
  if (utf8::IsValid(text)) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) utf8::Append(out, utf8::Decode(text, pos));
  return out;
}

// The state of one parse, shared with libxml2's callbacks. A callback never
// lets an exception into the C library: it records it and stops the parser.
struct ParseState {
  XmlEvents* events = nullptr;
  // Not owned here; set once the context has been created, and Stop does nothing before that.
  xmlParserCtxtPtr context = nullptr;
  bool stopped = false;     // by the events, with their error
  bool noMemory = false;    // std::bad_alloc in a callback
  bool doctype = false;     // a document type declaration
  bool otherError = false;  // any other exception

  void Stop() const {
    if (context != nullptr) xmlStopParser(context);
  }
  template <typename F>
  void Guarded(F&& f) {
    // Callbacks can still arrive after the parser was told to stop; the first recorded cause stays
    // and the handler is not called again.
    if (stopped || noMemory || doctype || otherError) return;
    try {
      if (!f()) {
        stopped = true;
        Stop();
      }
    } catch (const std::bad_alloc&) {
      noMemory = true;
      Stop();
    } catch (...) {
      otherError = true;
      Stop();
    }
  }
};

// The attribute list is valid just for the duration of this call, so a handler must copy what it
// wants to keep.
void OnStart(void* ctx, const xmlChar* localname, const xmlChar* /*prefix*/, const xmlChar* uri, int /*namespaces*/,
             const xmlChar** /*namespaceList*/, int attributes, int /*defaulted*/, const xmlChar** attributeList) {
  auto& state = *static_cast<ParseState*>(ctx);
  state.Guarded(
      [&] { return state.events->Start(View(localname), View(uri), XmlAttributes(attributeList, attributes)); });
}

void OnEnd(void* ctx, const xmlChar* localname, const xmlChar* /*prefix*/, const xmlChar* uri) {
  auto& state = *static_cast<ParseState*>(ctx);
  state.Guarded([&] { return state.events->End(View(localname), View(uri)); });
}

// The characters are not null-terminated, and one run of text may arrive in several calls.
void OnText(void* ctx, const xmlChar* text, int length) {
  auto& state = *static_cast<ParseState*>(ctx);
  state.Guarded([&] {
    return state.events->Text(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  });
}

void OnDoctype(void* ctx, const xmlChar* /*name*/, const xmlChar* /*externalId*/, const xmlChar* /*systemId*/) {
  auto& state = *static_cast<ParseState*>(ctx);
  // Recorded outside Guarded, since nothing here can throw and the handler has no say in it.
  state.doctype = true;
  state.Stop();
}

void OnEntityDeclaration(void* ctx, const xmlChar* /*name*/, int /*type*/, const xmlChar* /*publicId*/,
                         const xmlChar* /*systemId*/, xmlChar* /*content*/) {
  OnDoctype(ctx, nullptr, nullptr, nullptr);
}

// Errors are read from the context after the parse; nothing is printed.
void OnStructuredError(void* /*ctx*/, xmlErrorPtr /*error*/) {}

void InitialiseLibxml2() {
  // libxml2's first initialisation is not safe on two threads at once.
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialised;
}

struct ZipFileCloser {
  void operator()(zip_file_t* f) const noexcept { zip_fclose(f); }
};

struct ContextFreer {
  void operator()(xmlParserCtxtPtr c) const noexcept { xmlFreeParserCtxt(c); }
};

}  // namespace

std::string_view XmlAttributes::Get(std::string_view name, std::string_view ns) const {
  for (int i = 0; i < count_; ++i) {
    // libxml2 gives five pointers for each attribute: local name, prefix, namespace URI, start of
    // the value and its end.
    const xmlChar** a = raw_ + std::ptrdiff_t{5} * i;
    // An empty namespace argument matches the name in any namespace.
    if (View(a[0]) != name || (!ns.empty() && View(a[2]) != ns)) continue;
    // The value has no terminator, so its length is the distance between the two pointers. An
    // attribute with an empty value looks the same as a missing one here; Has tells them apart.
    return {reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3])};
  }
  return {};
}

bool XmlAttributes::Has(std::string_view name, std::string_view ns) const {
  for (int i = 0; i < count_; ++i) {
    const xmlChar** a = raw_ + std::ptrdiff_t{5} * i;
    if (View(a[0]) == name && (ns.empty() || View(a[2]) == ns)) return true;
  }
  return false;
}

OfficeZip::OfficeZip(std::string_view bytes, std::string kind) : bytes_(bytes), kind_(std::move(kind)) {}

OfficeZip::~OfficeZip() {
  // Closes the archive without writing anything back, and releases its source too.
  if (archive_ != nullptr) zip_discard(archive_);
}

std::string OfficeZip::DamagedText(const std::string& part) const {
  return kind_ + " ファイルが壊れています (" + ValidUtf8(part) + ")。";
}

bool OfficeZip::Open(std::string& error) {
  const std::string notKind = kind_ + " ファイルとして読めません。";
  zip_error_t zipError;
  zip_error_init(&zipError);
  // The 0 leaves the buffer with the caller and libzip reads from it directly, so the bytes must
  // stay valid as long as the archive is open.
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &zipError);
  if (source != nullptr) {
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &zipError);
    // A successful open hands the source to the archive; after a failed one it still has to be
    // freed here.
    if (archive_ == nullptr) zip_source_free(source);
  }
  zip_error_fini(&zipError);
  if (archive_ == nullptr) {
    error = notKind;
    return false;
  }
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  std::unordered_set<std::string> seen;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr) continue;
    // Names are folded because Find falls back to a search without case: A.xml and a.xml count as
    // the same part.
    if (!seen.insert(LowerAscii(name)).second) {
      error = kind_ + " ファイルに同じ名前の部分「" + ValidUtf8(name) +
              "」が二つあります。二つのプログラムが別の表に読むため、取り込みません。";
      return false;
    }
  }
  return true;
}

std::optional<std::uint64_t> OfficeZip::Find(const std::string& name) const {
  // The exact spelling is preferred; the second search accepts a part whose name differs in case.
  zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
  if (index < 0) index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  return static_cast<std::uint64_t>(index);
}

std::uint64_t OfficeZip::SizeOf(std::uint64_t entry) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // 0 also stands for an unknown size, so callers cannot tell it from an empty part.
  if (zip_stat_index(archive_, entry, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return 0;
  return stat.size;
}

bool OfficeZip::ReadSmall(std::uint64_t entry, std::size_t limit, std::string& out) const {
  out.clear();
  const std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive_, entry, 0));
  if (!file) return false;
  char buffer[512];
  for (;;) {
    const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) return true;
    // Tested before appending, so out does not grow past the limit. With a limit of 1000, pieces
    // of 512 and 488 bytes pass, while 512 and 489 fail and leave the first 512 in out.
    if (out.size() + static_cast<std::size_t>(n) > limit) return false;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

bool OfficeZip::Parse(std::uint64_t entry, XmlEvents& events, WorkControl* control, double progressFrom,
                      double progressTo, std::string& error) const {
  InitialiseLibxml2();
  const char* rawName = zip_get_name(archive_, entry, 0);
  const std::string part = rawName == nullptr ? std::string() : std::string(rawName);
  const std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive_, entry, 0));
  if (!file) {
    error = DamagedText(part);
    return false;
  }
  // Used for progress alone; the reading loop ends at the end of the data, not at this size.
  const std::uint64_t size = SizeOf(entry);

  xmlSAXHandler sax;
  // Callbacks left null are skipped by libxml2, so comments and processing instructions reach
  // nobody.
  std::memset(&sax, 0, sizeof sax);
  // Without this mark libxml2 would not use the namespace-aware element callbacks.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = OnStart;
  sax.endElementNs = OnEnd;
  sax.characters = OnText;
  // Blanks and CDATA sections go the same way as ordinary text, so handlers need not know the
  // difference.
  sax.ignorableWhitespace = OnText;
  sax.cdataBlock = OnText;
  sax.internalSubset = OnDoctype;
  sax.externalSubset = OnDoctype;
  sax.entityDecl = OnEntityDeclaration;
  sax.serror = OnStructuredError;

  ParseState state;
  state.events = &events;
  // The state's address comes back as ctx in the callbacks. The context is declared after the
  // state and the file, so it is freed before them.
  std::unique_ptr<xmlParserCtxt, ContextFreer> context(xmlCreatePushParserCtxt(&sax, &state, nullptr, 0, nullptr));
  if (!context) {
    error = kTableOutOfMemoryText;
    return false;
  }
  state.context = context.get();
  // No network, no entity left as a reference (none can be declared), no
  // libxml2 limits lifted.
  xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOCDATA);

  std::vector<char> piece(kPieceBytes);
  std::uint64_t fed = 0;
  bool cancelled = false;
  bool readFailed = false;
  bool tooLong = false;
  for (;;) {
    if (control != nullptr) {
      if (control->Check()) {
        cancelled = true;
        break;
      }
      // An unknown size would divide by zero, so progress then waits for the final report.
      // Otherwise, from 0.2 to 0.8 with 500 of 1000 bytes fed, it is 0.5; min keeps it in range if
      // more data comes than the size promised.
      if (size > 0) {
        control->SetProgress(progressFrom + (progressTo - progressFrom) *
                                                (static_cast<double>(std::min(fed, size)) / static_cast<double>(size)));
      }
    }
    const zip_int64_t n = zip_fread(file.get(), piece.data(), piece.size());
    if (n < 0) {
      readFailed = true;
      break;
    }
    // The empty read is still passed on with the end flag, which makes the parser check that the
    // document is complete.
    const bool last = n == 0;
    const int status = xmlParseChunk(context.get(), piece.data(), static_cast<int>(n), last ? 1 : 0);
    fed += static_cast<std::uint64_t>(n);
    if (status != 0 || state.stopped || state.noMemory || state.doctype || state.otherError) break;
    // What lies between cur and end has been fed but not consumed; a tag or comment that does not
    // close makes it grow with each piece.
    const xmlParserInputPtr input = context->input;
    if (input != nullptr && input->end != nullptr && input->cur != nullptr &&
        static_cast<std::size_t>(input->end - input->cur) > kMaxPendingBytes) {
      tooLong = true;
      break;
    }
    if (last) break;
  }
  if (cancelled) {
    error = kTableReadCancelledText;
    return false;
  }
  // Must come before the check of the parser's own result: stopping the parser leaves an error in
  // the context, which would hide the handler's message.
  if (state.stopped) {
    error = events.error;
    return false;
  }
  // Memory can run out in a callback or inside libxml2, and both give the same text instead of
  // calling the file damaged.
  if (state.noMemory || context->errNo == XML_ERR_NO_MEMORY) {
    error = kTableOutOfMemoryText;
    return false;
  }
  if (readFailed || tooLong || state.doctype || state.otherError || context->wellFormed == 0 ||
      context->errNo != XML_ERR_OK) {
    error = DamagedText(part);
    return false;
  }
  // Reports the end of the range even when the size was unknown and nothing was reported on the
  // way.
  if (control != nullptr) control->SetProgress(progressTo);
  return true;
}

}  // namespace mra
