#pragma once
// The container of office workbooks (.xlsx and .ods are both zip files of
// XML parts) and a streaming reader of their parts: libzip inflates a part
// in pieces, libxml2's SAX2 push parser turns each piece into events, so no
// part is ever held whole and no document tree is built. Memory follows what
// the caller keeps of the events, never the size of a part.
//
// Refused as damaged, with the part named: a zip holding one name twice
// (compared without case, as part names are: programs differ in which of
// the two they read), a part that is no well-formed XML, a document type
// declaration (office parts have none; refusing it keeps entity expansion
// out), a single token (a tag, a comment) longer than 32 MiB.

#include <zip.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "input/work_control.h"

namespace mra {

// The attributes of a start tag, by local name (and namespace, where names
// clash: calcext:value-type beside office:value-type).
class XmlAttributes {
 public:
  XmlAttributes(const unsigned char** raw, int count) : raw_(raw), count_(count) {}
  // The value, empty when there is none; `ns` empty matches any namespace.
  std::string_view Get(std::string_view name, std::string_view ns = {}) const;
  bool Has(std::string_view name, std::string_view ns = {}) const;

 private:
  const unsigned char** raw_;
  int count_;
};

// What a reader does with a part's events; each returns false to stop the
// parse, with `error` set.
class XmlEvents {
 public:
  virtual ~XmlEvents() = default;
  // Element names without their prefix; `ns` is the namespace's URI.
  virtual bool Start(std::string_view name, std::string_view ns, const XmlAttributes& attributes) = 0;
  virtual bool End(std::string_view name, std::string_view ns) = 0;
  // Character data, in pieces: one text may come in several calls.
  virtual bool Text(std::string_view text) = 0;

  std::string error;
};

class OfficeZip {
 public:
  // `kind` names the file type in messages ("xlsx", "ods"); the bytes must
  // outlive the object.
  OfficeZip(std::string_view bytes, std::string kind);
  ~OfficeZip();
  OfficeZip(const OfficeZip&) = delete;
  OfficeZip& operator=(const OfficeZip&) = delete;

  // False with `error` set when the bytes are no zip or hold a name twice.
  bool Open(std::string& error);

  // The entry of a part: the exact name, else the same name in another case.
  std::optional<std::uint64_t> Find(const std::string& name) const;
  // The uncompressed size the zip states (0 when it states none).
  std::uint64_t SizeOf(std::uint64_t entry) const;
  // A small part's bytes (the mimetype of an .ods); false when it is larger
  // than `limit` or cannot be read.
  bool ReadSmall(std::uint64_t entry, std::size_t limit, std::string& out) const;

  // Parses the part, calling `events`; `control`, when given, is checked
  // for every piece and gets the progress from `progressFrom` to
  // `progressTo` of the job. False with `error` set: the events' own
  // error, kTableReadCancelledText, a damaged part, memory run out.
  bool Parse(std::uint64_t entry, XmlEvents& events, WorkControl* control, double progressFrom, double progressTo,
             std::string& error) const;

  const std::string& Kind() const { return kind_; }
  std::string DamagedText(const std::string& part) const;

 private:
  std::string_view bytes_;
  std::string kind_;
  zip_t* archive_ = nullptr;
};

}  // namespace mra
