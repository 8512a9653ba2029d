#include "site/site_build.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "text/byte_buffer.h"
#include "text/file_text.h"
#include "command/messages.h"
#include "command/platform.h"
#include "text/source_text.h"
#include "site/map_format.h"
#include "site/site_map.h"
#include "site/site_pages.h"

namespace lspcolor::site {
namespace {

namespace fs = std::filesystem;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr std::string_view kStateVersion = "lspcolor-site-state\t1";
// The longest name of one file that common disks take (ext4, NTFS, APFS
// and FAT's long names all stop at 255 bytes or fewer).
constexpr std::size_t kLongestFileName = 255;

std::string Line(std::string_view what, std::string_view name, std::string_view why) {
  std::string line = "lspcolor-site: ";
  line.append(what);
  if (!name.empty()) line.append(" '").append(OneLineSafe(name)).append("'");
  if (!why.empty()) line.append(": ").append(why);
  line.push_back('\n');
  return line;
}

void Say(std::string_view what, std::string_view name, std::string_view why) {
  platform::WriteStandardError(Line(what, name, why));
}

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

fs::path PathOf(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

bool IsSourceFile(const fs::path& path, Reading& reading) { return IsSourceName(Utf8Of(path.filename()), reading); }

// A last write time in seconds since 1970 (UTC), as a page shows its date.
std::int64_t SecondsSince1970(fs::file_time_type time) {
  const auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::floor<std::chrono::seconds>(system).time_since_epoch().count();
}

// Whether `inner` is `outer` or stands somewhere below it.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  auto at = inner.begin();
  for (const fs::path& part : outer) {
    if (part.empty()) continue;
    if (at == inner.end() || *at != part) return false;
    ++at;
  }
  return true;
}

// FNV-1a: tells a source's bytes read for its map from those read for its
// page, should the file change in between.
std::uint64_t Fingerprint(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

// A file opened as a path names it on each system: the system's own
// calls, not the C library's streams, whose every open and close takes
// one lock for the whole process, on which the jobs waited.
int OpenFile(const fs::path& path, bool forWriting) {
#if defined(_WIN32)
  return forWriting ? _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE)
                    : _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
#else
  return forWriting ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                    : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
}

int CloseFile(int file) {
#if defined(_WIN32)
  return _close(file);
#else
  return ::close(file);
#endif
}

// The rest of `file` into `bytes`; false when a read failed.
bool ReadAll(int file, std::string& bytes) {
  bytes.clear();
  char chunk[64 * 1024];
  for (;;) {
#if defined(_WIN32)
    const int got = _read(file, chunk, sizeof chunk);
#else
    const ssize_t got = ::read(file, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
#endif
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

// All of `bytes` to `file`; the cause when a write failed, else 0.
int WriteAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size(), 1 << 30);
#if defined(_WIN32)
    const int put = _write(file, bytes.data(), static_cast<unsigned>(piece));
#else
    const ssize_t put = ::write(file, bytes.data(), piece);
    if (put < 0 && errno == EINTR) continue;
#endif
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

// The bytes of `path` into `bytes`; false with `why` when they can't be read.
bool ReadBytes(const fs::path& path, std::string& bytes, std::string& why) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::is_regular_file(status)) {
    why = fs::exists(status) ? "not a regular file" : "no such file";
    return false;
  }
  const int file = OpenFile(path, false);
  if (file < 0) {
    why = "can't open it";
    return false;
  }
  const bool read = ReadAll(file, bytes);
  CloseFile(file);
  if (!read) why = "can't read it";
  return read;
}

// Writes `bytes` to `path` unless it holds them already. Returns empty and
// sets `written`, or the line that says why it could not.
std::string WriteIfChanged(const fs::path& path, std::string_view bytes, bool& written) {
  written = false;
  if (const int held = OpenFile(path, false); held >= 0) {
    std::string heldBytes;
    const bool same = ReadAll(held, heldBytes) && heldBytes == bytes;
    CloseFile(held);
    if (same) return {};
  }
  int file = OpenFile(path, true);
  if (file < 0 && errno == ENOENT) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) return Line("can't make the folder", Utf8Of(path.parent_path()), error.message());
    file = OpenFile(path, true);
  }
  if (file < 0) return Line("can't write", Utf8Of(path), platform::DescribeError(errno));
  int cause = WriteAll(file, bytes);
  if (CloseFile(file) != 0 && cause == 0) cause = errno;
  if (cause != 0) return Line("can't write", Utf8Of(path), platform::DescribeError(cause));
  written = true;
  return {};
}

// Runs `work(index)` for each index below `count` on `jobs` threads; each
// index once, in no set order, so `work` writes only what its index owns.
// The first exception a job threw is thrown again once all have stopped.
template <typename Work>
void RunJobs(std::size_t count, unsigned jobs, bool progress, std::string_view step, const Work& work) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> failed{false};
  std::exception_ptr thrown;
  std::mutex thrownMutex;
  // The indices split into one stretch a job, each turn taken from the
  // next stretch: jobs at work at once stand far apart in path order, so
  // they seldom write into one folder, whose lock each new file takes.
  const std::size_t lanes = std::max(jobs, 1u);
  const std::size_t stretch = (count + lanes - 1) / lanes;
  auto worker = [&] {
    for (std::size_t turn; !failed && (turn = next++) < lanes * stretch;) {
      const std::size_t index = (turn % lanes) * stretch + turn / lanes;
      if (index >= count) continue;
      try {
        work(index);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(thrownMutex);
        if (!thrown) thrown = std::current_exception();
        failed = true;
      }
      ++done;
    }
  };
  std::vector<std::thread> threads;
  const unsigned started =
      static_cast<unsigned>(std::min<std::size_t>(std::max(jobs, 1u), std::max<std::size_t>(count, 1)));
  try {
    for (unsigned job = 0; job < started; ++job) threads.emplace_back(worker);
  } catch (...) {
    failed = true;
    for (std::thread& thread : threads) thread.join();
    throw std::bad_alloc();
  }
  if (progress) {
    std::size_t shown = count + 1;
    while (done < count && !failed) {
      const std::size_t now = done;
      if (now != shown) {
        std::string line = "\rlspcolor-site: ";
        line.append(step).append(" ").append(std::to_string(now)).append("/").append(std::to_string(count));
        platform::WriteStandardError(line);
        shown = now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    platform::WriteStandardError("\r\x1b[K");
  }
  for (std::thread& thread : threads) thread.join();
  if (thrown) std::rethrow_exception(thrown);
}

// One source file the walk found.
struct Found {
  fs::path file;
  std::string path;  // relative to the source folder
  Reading reading = Reading::autolisp;
  std::uint64_t size = 0;
  std::int64_t time = 0;      // of its last write, in the file clock's ticks
  std::int64_t modified = 0;  // the same in seconds since 1970 (UTC)
  bool statted = false;
};

// A source as the last build left it.
struct Kept {
  std::uint64_t size = 0;
  std::int64_t time = 0;
  SourceMap map;           // until the state's site is made
  std::size_t source = 0;  // then its place in that site, which holds the map
};

// What the last build left: its sources by path, and the site they made.
struct State {
  std::map<std::string, Kept> kept;
  Site site;
};

std::string PagesFingerprint();

// Numbers of a record's fields; false for anything else.
template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::string WriteState(const Site& site, const std::map<std::string, std::pair<std::uint64_t, std::int64_t>>& times,
                       const std::set<std::string>& lost, unsigned jobs) {
  std::vector<std::string> records(site.sources.size());
  RunJobs(site.sources.size(), jobs, false, "", [&](std::size_t index) {
    const SiteSource& source = site.sources[index];
    if (!source.readable || lost.contains(source.path)) return;
    const auto& [size, time] = times.at(source.path);
    const std::string map = WriteMap(source.map, source.path);
    std::string& record = records[index];
    record.append("source\t").append(std::to_string(size)).append("\t").append(std::to_string(time));
    record.append("\t").append(std::to_string(map.size())).append("\t");
    AppendField(record, source.path);
    record.append("\n").append(map);
  });
  std::string out(kStateVersion);
  out.push_back('\t');
  out.append(PagesFingerprint()).push_back('\n');
  out.append("charset\t");
  AppendField(out, site.charset);
  out.push_back('\n');
  std::size_t count = 0;
  for (const std::string& record : records) {
    out.append(record);
    count += !record.empty();
  }
  out.append("end\t").append(std::to_string(count)).append("\n");
  return out;
}

// The state in `data`; false (a build from nothing) when it is of another
// version, from pages made otherwise, or damaged. The records are found
// in order, their maps read on `jobs` threads.
bool ReadState(std::string_view data, unsigned jobs, State& state) {
  std::string header(kStateVersion);
  header.push_back('\t');
  header.append(PagesFingerprint()).push_back('\n');
  if (!data.starts_with(header)) return false;
  data.remove_prefix(header.size());
  // The set the 8-bit sources were read in, which their pages declare.
  std::string charset;
  {
    const std::size_t end = data.find('\n');
    if (end == std::string_view::npos) return false;
    const std::vector<std::string_view> fields = Fields(data.substr(0, end));
    if (fields.size() != 2 || fields[0] != "charset" || !UnescapeField(fields[1], charset)) return false;
    data.remove_prefix(end + 1);
  }
  struct Record {
    Kept kept;
    std::string path;
    std::string_view map;
  };
  std::vector<Record> records;
  for (;;) {
    const std::size_t end = data.find('\n');
    if (end == std::string_view::npos) return false;
    const std::vector<std::string_view> fields = Fields(data.substr(0, end));
    data.remove_prefix(end + 1);
    std::size_t count = 0;
    if (fields.size() == 2 && fields[0] == "end" && ParseNumber(fields[1], count)) {
      if (count != records.size() || !data.empty()) return false;
      break;
    }
    Record record;
    std::size_t mapBytes = 0;
    if (fields.size() != 5 || fields[0] != "source" || !ParseNumber(fields[1], record.kept.size) ||
        !ParseNumber(fields[2], record.kept.time) || !ParseNumber(fields[3], mapBytes) ||
        !UnescapeField(fields[4], record.path) || mapBytes > data.size()) {
      return false;
    }
    record.map = data.substr(0, mapBytes);
    data.remove_prefix(mapBytes);
    records.push_back(std::move(record));
  }
  std::vector<char> good(records.size(), 0);
  RunJobs(records.size(), jobs, false, "", [&](std::size_t index) {
    std::string named;
    good[index] = ReadMap(records[index].map, records[index].kept.map, named).empty() && named == records[index].path;
  });
  if (std::find(good.begin(), good.end(), 0) != good.end()) return false;
  std::vector<SiteSource> sources;
  sources.reserve(records.size());
  for (Record& record : records) {
    SiteSource source;
    source.path = record.path;
    source.size = record.kept.size;
    source.readable = true;
    source.fromUtf16 = record.kept.map.fromUtf16;
    source.map = std::move(record.kept.map);
    sources.push_back(std::move(source));
    state.kept.emplace(std::move(record.path), std::move(record.kept));
  }
  state.site = MakeSite(std::move(sources), charset);
  for (std::size_t index = 0; index < state.site.sources.size(); ++index) {
    state.kept.at(state.site.sources[index].path).source = index;
  }
  return true;
}

// What a small site's pages come to: a state left by a program that makes
// other pages is not trusted with this one's.
std::string PagesFingerprint() {
  const std::string_view texts[] = {";; A box.\n(defun c:Box () (Frame 1) (load \"lib/frame\"))\n",
                                    "(defun frame (n) (c:box))\n"};
  const std::string_view paths[] = {"box.lsp", "lib/Frame.lsp"};
  std::vector<SiteSource> sources;
  for (std::size_t at = 0; at < 2; ++at) {
    SiteSource source;
    source.path = paths[at];
    source.size = texts[at].size();
    source.readable = true;
    source.text = texts[at];
    source.map = MapText(FileText(source.text));
    sources.push_back(std::move(source));
  }
  const Site site = MakeSite(std::move(sources));
  std::string all = SiteStylesheet();
  all.append(IndexPage(site)).append(SourcePage(site, 0)).append(SourcePage(site, 1));
  char hex[17];
  const std::uint64_t hash = Fingerprint(all);
  for (int at = 0; at < 16; ++at) hex[at] = "0123456789abcdef"[(hash >> (60 - 4 * at)) & 0xF];
  return std::string(hex, 16);
}

// A source read (or its map read, or kept from the last build): into
// `source`, with the line that says why it has no page.
struct Mapped {
  SiteSource source;
  bool fresh = false;  // read this run: its page is made anew
  std::uint64_t fingerprint = 0;
  std::string message;
};

// Why `bytes`, which are text as DecodeFileText reads them, are no
// source all the same, or empty: their first NUL comes before half of
// them (a text's own NUL is near its end, as an old disk's sector left
// behind it), or more than one byte in 100 before it is a control byte
// other than a tab, a line end, a vertical tab or a form feed (a final
// end-of-file mark aside).
std::string NotTextBecause(std::string_view bytes) {
  const std::size_t end = TextEnd(bytes);
  if (end < bytes.size() && end < bytes.size() / 2) {
    return "not text, a NUL byte at byte " + std::to_string(end) + " of " + std::to_string(bytes.size());
  }
  ByteBuffer converted;
  FileText text(std::string_view{});
  if (DecodeFileText(bytes, converted, text) != TextProblem::none) return {};
  const std::string_view shown = MakeSourceText(text.bytes).bytes;
  std::size_t controls = 0;
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    controls += (byte < 0x20 && std::string_view("\t\n\v\f\r").find(c) == std::string_view::npos) || byte == 0x7F;
  }
  if (controls * 100 > shown.size()) {
    return "not text, " + std::to_string(controls) + " control bytes in " + std::to_string(shown.size());
  }
  return {};
}

// The bytes of the text that a map of `bytes` maps, or 0 when they are
// no text.
std::size_t TextBytesOf(std::string_view bytes) {
  ByteBuffer converted;
  FileText text(std::string_view{});
  if (DecodeFileText(bytes, converted, text) != TextProblem::none) return 0;
  return MakeSourceText(text.bytes).bytes.size();
}

void MapFound(const BuildSettings& settings, const Found& found, const State& state, std::size_t longestName,
              Mapped& mapped) {
  SiteSource& source = mapped.source;
  source.path = found.path;
  source.modified = found.modified;
  const std::size_t nameBytes = PageOf(fs::path(found.file).filename().string()).size();
  std::error_code error;
  if (!found.statted) {
    source.problem = fs::exists(found.file, error) ? "can't read its size and time" : "no such file";
  } else if (nameBytes > longestName) {
    source.problem = "its page's name would be " + std::to_string(nameBytes) + " bytes, longer than the output's " +
                     std::to_string(longestName);
  }
  if (!source.problem.empty()) {
    mapped.message = Line("skipped", source.path, source.problem);
    return;
  }
  const auto kept = state.kept.find(found.path);
  if (settings.maps.empty() && kept != state.kept.end() && kept->second.size == found.size &&
      kept->second.time == found.time) {
    source.readable = true;
    source.size = found.size;
    source.map = state.site.sources[kept->second.source].map;
    source.fromUtf16 = source.map.fromUtf16;
    return;
  }
  mapped.fresh = true;
  std::string bytes;
  if (!ReadBytes(found.file, bytes, source.problem)) {
    mapped.message = Line("skipped", source.path, source.problem);
    return;
  }
  mapped.fingerprint = Fingerprint(bytes);
  source.size = bytes.size();
  if (!settings.maps.empty()) {
    const fs::path mapFile = settings.maps / PathOf(found.path + ".map");
    std::string data;
    std::string why;
    std::string named;
    if (!ReadBytes(mapFile, data, why)) {
      source.problem = "no map in the maps folder (" + why + ")";
    } else if (const std::string wrong = ReadMap(data, source.map, named); !wrong.empty()) {
      source.problem = "its map is damaged, " + wrong;
    } else if (const std::size_t textBytes = TextBytesOf(bytes); textBytes != source.map.textBytes) {
      source.problem = "its map is of another text (" + std::to_string(source.map.textBytes) + " bytes, not " +
                       std::to_string(textBytes) + "): the source changed since";
    }
  } else if (const TextProblem problem = MapFileBytes(bytes, source.map, found.reading); problem != TextProblem::none) {
    source.problem = DescribeTextProblem(problem);
  }
  if (source.problem.empty()) source.problem = NotTextBecause(bytes);
  if (!source.problem.empty()) {
    mapped.message = Line("skipped", source.path, source.problem);
    return;
  }
  source.readable = true;
  source.fromUtf16 = source.map.fromUtf16;
}

// The page and the copy of readable source `index`, written where they
// changed. Returns the lines of what went wrong; `pageWritten` says
// whether the page was.
std::string WriteSource(const BuildSettings& settings, Site& site, std::size_t index, const Found& found,
                        const Mapped& mapped, bool& pageWritten) {
  SiteSource& source = site.sources[index];
  pageWritten = false;
  std::string bytes;
  std::string why;
  if (!ReadBytes(found.file, bytes, why)) return Line("can't read", source.path, why);
  if (bytes.size() != source.size || (mapped.fresh && Fingerprint(bytes) != mapped.fingerprint)) {
    return Line("can't make the page of", source.path, "it changed while the site was made");
  }
  ByteBuffer converted;
  FileText text(bytes);
  const TextProblem problem = DecodeFileText(bytes, converted, text);
  if (problem == TextProblem::outOfMemory) throw std::bad_alloc();
  if (problem != TextProblem::none) return Line("can't make the page of", source.path, DescribeTextProblem(problem));
  if (MakeSourceText(text.bytes).bytes.size() != source.map.textBytes) {
    return Line("can't make the page of", source.path, "it changed while the site was made");
  }
  // Only this job touches this source's text; the others read its map.
  source.text.assign(text.bytes);
  const std::string page = SourcePage(site, index);
  source.text = std::string();
  bool copied = false;
  std::string lines = WriteIfChanged(settings.output / PathOf(source.sitePath), bytes, copied);
  if (lines.empty()) lines = WriteIfChanged(settings.output / PathOf(PageOf(source.sitePath)), page, pageWritten);
  return lines;
}

// Removes `file` and then each folder above it, up to `root`, that it
// left empty.
void RemoveWithEmptyFolders(const fs::path& root, const fs::path& file) {
  std::error_code error;
  fs::remove(file, error);
  for (fs::path folder = file.parent_path(); folder != root && IsWithin(folder, root); folder = folder.parent_path()) {
    if (!fs::is_empty(folder, error) || error || !fs::remove(folder, error)) break;
  }
}

}  // namespace

unsigned DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, kMostJobs);
}

bool ParseJobs(std::string_view text, unsigned& jobs) {
  unsigned value = 0;
  if (text.empty() || text.front() == '0' || !ParseNumber(text, value) || value > kMostJobs) return false;
  jobs = value;
  return true;
}

std::string DescribeReport(const BuildReport& report) {
  std::string line = std::to_string(report.pagesWritten);
  line.append(report.pagesWritten == 1 ? " page written, " : " pages written, ");
  line.append(std::to_string(report.pagesUnchanged)).append(" unchanged, ");
  line.append(std::to_string(report.pagesRemoved)).append(" removed");
  if (report.skipped != 0) {
    line.append(", ").append(std::to_string(report.skipped)).append(report.skipped == 1 ? " source" : " sources");
    line.append(" skipped");
  }
  return line;
}

int BuildSite(const BuildSettings& settings, BuildReport& report) {
  report = {};
  std::error_code error;
  if (!fs::is_directory(settings.source, error)) {
    Say(fs::exists(settings.source, error) ? "not a folder" : "no such folder", Utf8Of(settings.source), "");
    return kFailure;
  }
  const fs::path root = fs::weakly_canonical(settings.source, error);
  const fs::path output = fs::weakly_canonical(fs::absolute(settings.output, error), error);
  if (error || IsWithin(output, root)) {
    Say("the output folder must not be inside the source folder", Utf8Of(settings.output), "");
    return kFailure;
  }
  if (!settings.maps.empty() && !fs::is_directory(settings.maps, error)) {
    Say("no such folder of maps", Utf8Of(settings.maps), "");
    return kFailure;
  }
  BuildSettings where = settings;
  where.output = output;
  bool failed = false;

  // The walk: every .lsp and .dcl file, in path order, with its size and time.
  std::vector<Found> found;
  for (fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, error), end;
       !error && walk != end; walk.increment(error)) {
    Reading reading = Reading::autolisp;
    if (walk->is_directory(error) || !IsSourceFile(walk->path(), reading)) continue;
    Found file;
    file.reading = reading;
    file.file = walk->path();
    file.path = Utf8Of(file.file.lexically_relative(root));
    std::error_code statError;
    file.size = fs::file_size(file.file, statError);
    if (!statError) {
      const fs::file_time_type written = fs::last_write_time(file.file, statError);
      file.time = written.time_since_epoch().count();
      file.modified = SecondsSince1970(written);
    }
    file.statted = !statError;
    found.push_back(std::move(file));
  }
  if (error) {
    Say("can't read the folder", Utf8Of(root), error.message());
    failed = true;
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.path < b.path; });

  State state;
  {
    std::string data;
    std::string why;
    if (!ReadBytes(output / std::string(kStateFile), data, why) || !ReadState(data, settings.jobs, state)) {
      state = State{};
    }
  }

  // The map step, each source on its own.
  std::vector<Mapped> mapped(found.size());
  RunJobs(found.size(), settings.jobs, settings.progress, "mapping",
          [&](std::size_t index) { MapFound(where, found[index], state, kLongestFileName, mapped[index]); });
  std::vector<SiteSource> sources;
  sources.reserve(found.size());
  for (Mapped& one : mapped) {
    if (!one.message.empty()) {
      platform::WriteStandardError(one.message);
      failed = true;
      ++report.skipped;
    }
    sources.push_back(std::move(one.source));
  }

  // The reduce step. The walk's order is the site's, so an index serves both.
  Site site = MakeSite(std::move(sources), settings.charset);
  std::map<std::string, std::size_t> before;
  for (std::size_t index = 0; index < state.site.sources.size(); ++index) {
    before[state.site.sources[index].path] = index;
  }
  // A page is made anew unless its source is as the last build read it,
  // the page takes the same from the rest of the site, and both its files
  // are there.
  std::vector<char> same(site.sources.size(), 0);
  RunJobs(site.sources.size(), settings.jobs, false, "", [&](std::size_t index) {
    const SiteSource& source = site.sources[index];
    if (!source.readable || mapped[index].fresh) return;
    const auto last = before.find(source.path);
    std::error_code missing;
    same[index] = last != before.end() && PageInputs(state.site, last->second) == PageInputs(site, index) &&
                  fs::is_regular_file(output / PathOf(PageOf(source.sitePath)), missing) &&
                  fs::is_regular_file(output / PathOf(source.sitePath), missing);
  });
  std::vector<std::size_t> pages;  // the sources whose page is made
  for (std::size_t index = 0; index < site.sources.size(); ++index) {
    if (!site.sources[index].readable) continue;
    if (same[index] != 0) {
      ++report.pagesUnchanged;
    } else {
      pages.push_back(index);
    }
  }

  std::vector<std::string> messages(pages.size());
  std::vector<char> written(pages.size(), 0);
  auto writePages = [&] {
    RunJobs(pages.size(), settings.jobs, settings.progress, "pages", [&](std::size_t at) {
      bool pageWritten = false;
      const std::size_t index = pages[at];
      messages[at] = WriteSource(where, site, index, found[index], mapped[index], pageWritten);
      written[at] = pageWritten;
    });
  };
  // The index is made on a thread of its own beside the pages' jobs (it
  // reads the sources' maps, the jobs their texts), made again should a
  // page be lost.
  std::string indexPage;
  if (settings.jobs > 1) {
    std::exception_ptr indexThrown;
    std::thread indexJob([&] {
      try {
        indexPage = IndexPage(site);
      } catch (...) {
        indexThrown = std::current_exception();
      }
    });
    try {
      writePages();
    } catch (...) {
      indexJob.join();
      throw;
    }
    indexJob.join();
    if (indexThrown) std::rethrow_exception(indexThrown);
  } else {
    writePages();
  }
  std::set<std::string> lost;
  for (std::size_t at = 0; at < pages.size(); ++at) {
    if (!messages[at].empty()) {
      platform::WriteStandardError(messages[at]);
      failed = true;
      SiteSource& source = site.sources[pages[at]];
      lost.insert(source.path);
      // Listed on the index as skipped, with the first line's cause.
      source.readable = false;
      source.problem = messages[at].substr(15, messages[at].size() - 16);
      ++report.skipped;
    } else if (written[at] != 0) {
      ++report.pagesWritten;
    } else {
      ++report.pagesUnchanged;
    }
  }

  // The files the last build made that this one does not: removed.
  std::set<std::string> made;
  for (const SiteSource& source : site.sources) {
    if (source.readable) made.insert(source.sitePath);
  }
  for (const SiteSource& source : state.site.sources) {
    if (made.contains(source.sitePath)) continue;
    RemoveWithEmptyFolders(output, output / PathOf(PageOf(source.sitePath)));
    RemoveWithEmptyFolders(output, output / PathOf(source.sitePath));
    ++report.pagesRemoved;
  }

  bool indexWritten = false;
  bool sheetWritten = false;
  std::string lines = WriteIfChanged(output / std::string(kStylesheetFile), SiteStylesheet(), sheetWritten);
  if (indexPage.empty() || !lost.empty()) indexPage = IndexPage(site);
  if (lines.empty()) lines = WriteIfChanged(output / std::string(kIndexPage), indexPage, indexWritten);
  if (!lines.empty()) {
    platform::WriteStandardError(lines);
    return kFailure;
  }
  ++(indexWritten ? report.pagesWritten : report.pagesUnchanged);

  // The state last, whole or not at all: a build cut short leaves the last
  // one's, whose pages this one's byte-by-byte comparison then corrects.
  std::map<std::string, std::pair<std::uint64_t, std::int64_t>> times;
  for (const Found& file : found) times[file.path] = {file.size, file.time};
  const fs::path stateFile = output / std::string(kStateFile);
  fs::path partial = stateFile;
  partial += ".partial";
  bool stateWritten = false;
  lines = WriteIfChanged(partial, WriteState(site, times, lost, settings.jobs), stateWritten);
  if (lines.empty()) {
    fs::rename(partial, stateFile, error);
    if (error) lines = Line("can't write", Utf8Of(stateFile), error.message());
  }
  if (!lines.empty()) {
    platform::WriteStandardError(lines);
    return kFailure;
  }
  return failed ? kFailure : kSuccess;
}

}  // namespace lspcolor::site
