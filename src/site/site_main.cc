// lspcolor-site: a folder of AutoLISP sources as a site of linked pages.
//   lspcolor-site SOURCE OUTPUT
// One page per .lsp file (in any letter case), its source copied beside
// it, one shared stylesheet and an index; OUTPUT is never inside SOURCE.
#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "text/byte_buffer.h"
#include "text/file_text.h"
#include "command/messages.h"
#include "command/platform.h"
#include "site/site_map.h"
#include "site/site_pages.h"

namespace {

using namespace lspcolor;
namespace fs = std::filesystem;

constexpr int kSuccess = 0;
// Also the exit code of a run that wrote its site but had to skip a source.
constexpr int kFailure = 1;

// Builds the whole line first and writes it in one call. An empty `name` or `why` drops its part
// with its punctuation: "skipped", "a.lsp", "no such file" gives "lspcolor-site: skipped 'a.lsp':
// no such file".
void Say(std::string_view what, std::string_view name, std::string_view why) {
  std::string line = "lspcolor-site: ";
  line.append(what);
  if (!name.empty()) line.append(" '").append(OneLineSafe(name)).append("'");
  if (!why.empty()) line.append(": ").append(why);
  line.push_back('\n');
  platform::WriteStandardError(line);
}

std::string Utf8Of(const fs::path& path) {
  // The generic form has '/' between folders on Windows too, so names in messages and in the site
  // don't vary by platform.
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// The char8_t string makes the path read its bytes as UTF-8, not in the system's narrow encoding;
// the inverse of Utf8Of.
fs::path PathOf(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

bool IsLspName(const fs::path& path) {
  const std::string extension = site::FoldName(Utf8Of(path.extension()));
  return extension == ".lsp";
}

// Whether `inner` is `outer` or stands somewhere below it.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  // Compares whole path parts, not characters: "/a/bc" is not within "/a/b", though its text
  // begins with it. Links and ".." are not resolved here, so callers pass canonical paths.
  auto at = inner.begin();
  for (const fs::path& part : outer) {
    // A trailing separator gives an empty last part, which must not count as a folder to match.
    if (part.empty()) continue;
    if (at == inner.end() || *at != part) return false;
    ++at;
  }
  return true;
}

// The bytes of `path` into `bytes`; false with `why` when they can't be read.
bool ReadBytes(const fs::path& path, std::string& bytes, std::string& why) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    why = fs::exists(path, error) ? "not a regular file" : "no such file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "can't open it";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    why = "can't read it";
    return false;
  }
  return true;
}

bool WriteBytes(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) {
    Say("can't make the folder", Utf8Of(path.parent_path()), error.message());
    return false;
  }
  // Cleared so that a failure which sets no errno isn't blamed on some earlier call's.
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, since buffered bytes may first fail to reach the disk here.
  out.close();
  if (!out) {
    // The stream keeps no cause; the system's last one is the likeliest.
    Say("can't write", Utf8Of(path), errno != 0 ? platform::DescribeError(errno) : "");
    return false;
  }
  return true;
}

// One source read and mapped; a source that can't be keeps its name and why.
site::SiteSource ReadSource(const fs::path& root, const fs::path& file, std::string& bytes) {
  site::SiteSource source;
  source.path = Utf8Of(file.lexically_relative(root));
  // The caller reuses this buffer; without clearing, a failed read would leave the previous file's
  // bytes in it.
  bytes.clear();
  if (!ReadBytes(file, bytes, source.problem)) return source;
  ByteBuffer converted;
  FileText text(bytes);
  const TextProblem problem = DecodeFileText(bytes, converted, text);
  if (problem != TextProblem::none) {
    source.problem = DescribeTextProblem(problem);
    return source;
  }
  source.readable = true;
  // The size of the file as stored, which for a UTF-16 source differs from the length of the
  // decoded text.
  source.size = bytes.size();
  // The decoded text may lie in `converted`, which ends with this call, so it is kept in `source`
  // before the map is made from it.
  source.text.assign(text.bytes);
  source.fromUtf16 = text.fromUtf16;
  source.map = site::MapText(FileText(source.text, text.fromUtf16));
  return source;
}

// Works in passes: list the files, read and copy each, then make the pages, which need the maps of
// all sources. A skipped source lets the run go on but makes it return 1; a failed write ends it
// at once, leaving what was already written.
int Run(const fs::path& sourceArgument, const fs::path& outputArgument) {
  std::error_code error;
  if (!fs::is_directory(sourceArgument, error)) {
    Say(fs::exists(sourceArgument, error) ? "not a folder" : "no such folder", Utf8Of(sourceArgument), "");
    return kFailure;
  }
  const fs::path root = fs::weakly_canonical(sourceArgument, error);
  const fs::path output = fs::weakly_canonical(fs::absolute(outputArgument, error), error);
  // True for the source folder itself too. The copies keep their .lsp names, so an output in there
  // would be read as sources by the next run.
  if (error || IsWithin(output, root)) {
    Say("the output folder must not be inside the source folder", Utf8Of(outputArgument), "");
    return kFailure;
  }

  bool skipped = false;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, error), end;
       !error && walk != end; walk.increment(error)) {
    // A folder named "old.lsp" is no source, but the walk still goes into it.
    if (!walk->is_directory(error) && IsLspName(walk->path())) files.push_back(walk->path());
  }
  // The files found before the error are still built into a site.
  if (error) {
    Say("can't read the folder", Utf8Of(root), error.message());
    skipped = true;
  }

  std::vector<site::SiteSource> sources;
  std::string bytes;
  for (const fs::path& file : files) {
    // Unreadable sources stay in the list as well, so MakeSite gets them with their problem.
    sources.push_back(ReadSource(root, file, bytes));
    site::SiteSource& source = sources.back();
    if (!source.readable) {
      Say("skipped", source.path, source.problem);
      skipped = true;
      continue;
    }
    // `bytes` still holds the file as read, so the copy keeps its original encoding, not the
    // decoded text.
    if (!WriteBytes(output / PathOf(source.path), bytes)) return kFailure;
  }
  const site::Site site = site::MakeSite(std::move(sources));
  for (std::size_t index = 0; index < site.sources.size(); ++index) {
    if (!site.sources[index].readable) continue;
    if (!WriteBytes(output / PathOf(site::PageOf(site.sources[index].path)), site::SourcePage(site, index))) {
      return kFailure;
    }
  }
  // The index comes last, and is not tried if the stylesheet fails.
  if (!WriteBytes(output / std::string(site::kStylesheetFile), site::SiteStylesheet()) ||
      !WriteBytes(output / std::string(site::kIndexPage), site::IndexPage(site))) {
    return kFailure;
  }
  return skipped ? kFailure : kSuccess;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    const platform::Arguments arguments = platform::ReadArguments(argc, argv);
    // The count includes the program's own name.
    if (arguments.count != 3) {
      platform::WriteStandardError("Usage: lspcolor-site SOURCE OUTPUT\n");
      return kFailure;
    }
    return Run(PathOf(arguments.opened[1]), PathOf(arguments.opened[2]));
  } catch (const std::bad_alloc&) {
    // A literal, written directly: Say would build a string, and so need memory again.
    platform::WriteStandardError("lspcolor-site: out of memory\n");
    return kFailure;
  }
}
