// The Python module over the C library: page, lines and tokens with the
// settings as keyword arguments, and the token list the Pygments lexer
// yields. The settings' names and refusals are asked of the library, so
// nothing here restates them. Every conversion runs with the GIL released.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <structmember.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/lspcolor.h"

// The library's one rule between settings, which its header leaves to
// the front ends of this project: the setting, by its index, whose value
// the others rule out, the one it needs at `*needs` with that one's value
// at `*needed`; -1 when they go together.
extern "C" int lspcolor_options_conflict(const void* options, size_t* needs, const char** needed);

namespace {

// The module's state: built once when it is imported, then only read.
struct ModuleState {
  PyObject* settingNames;  // tuple of str, in the library's order
  PyObject* kindNames;     // tuple of str, by LSPCOLOR_TOKEN_* value
  PyTypeObject* tokenType;
  PyTypeObject* tokenArraysType;
  PyObject* arrayType;  // array.array
  PyTypeObject* lexTokensType;
  PyObject* asciiCharacters;  // tuple: the str of each ASCII character, by its code
};

ModuleState* StateOf(PyObject* module) { return static_cast<ModuleState*>(PyModule_GetState(module)); }

// The classic reading's kinds, which the lexer's finer kinds split: the
// names of every kind are the library's (lspcolor_token_kind_name).
constexpr int kClassicKindCount = LSPCOLOR_TOKEN_LINE_END + 1;

// The number of kinds the library names.
int KindCount() { return static_cast<int>(lspcolor_token_kind_count()); }

// The lexer's finer kinds: a page kind split by what its characters are,
// so that each still maps back to the one kind the page colours it as.
enum LexKind : int {
  lexName,
  lexWhitespace,
  lexKeyword,
  lexHash,
  lexCommentSingle,
  lexCommentMultiline,
  lexString,
  lexNumber,
  lexOperator,
  lexPunctuation,
  lexLineEnd,
  lexAfterNul,
  lexAfterEndMark,
  lexKindCount
};
constexpr const char* kLexKindNames[] = {"name",   "whitespace", "keyword",  "hash",        "comment-single",
                                         "comment-multiline", "string", "number", "operator", "punctuation",
                                         "line-end", "after-nul", "after-end-mark"};
static_assert(sizeof kLexKindNames / sizeof kLexKindNames[0] == lexKindCount);

// A settings value of the library, released when it goes out of scope.
struct Settings {
  void* value = nullptr;
  Settings() = default;
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  ~Settings() { lspcolor_free(value); }
};

// The library's settings from keyword arguments (NULL: none). Each must be
// a setting's name with a str value, or None for the default. False with
// the exception set for anything else; a value the setting refuses is a
// ValueError saying what the command says of it. The values' UTF-8 stays
// owned by the str objects, which the call's keyword dict holds.
bool ReadSettings(PyObject* module, const char* function, PyObject* keywords, Settings& settings) {
  settings.value = lspcolor_options_new();
  if (settings.value == nullptr) {
    PyErr_NoMemory();
    return false;
  }
  if (keywords == nullptr) return true;
  PyObject* const names = StateOf(module)->settingNames;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  Py_ssize_t at = 0;
  while (PyDict_Next(keywords, &at, &key, &value)) {
    Py_ssize_t index = -1;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names); ++i) {
      const int same = PyObject_RichCompareBool(key, PyTuple_GET_ITEM(names, i), Py_EQ);
      if (same < 0) return false;
      if (same == 1) {
        index = i;
        break;
      }
    }
    if (index < 0) {
      PyObject* const separator = PyUnicode_FromString(", ");
      PyObject* const joined = separator != nullptr ? PyUnicode_Join(separator, names) : nullptr;
      Py_XDECREF(separator);
      if (joined == nullptr) return false;
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument %R (the settings are %U)", function,
                   key, joined);
      Py_DECREF(joined);
      return false;
    }
    if (value == Py_None) continue;
    if (!PyUnicode_Check(value)) {
      PyErr_Format(PyExc_TypeError, "%s(): the setting %U must be a str, not %.100s", function, key,
                   Py_TYPE(value)->tp_name);
      return false;
    }
    Py_ssize_t nameLength = 0;
    const char* const name = PyUnicode_AsUTF8AndSize(key, &nameLength);
    Py_ssize_t valueLength = 0;
    const char* const bytes = PyUnicode_AsUTF8AndSize(value, &valueLength);
    if (name == nullptr || bytes == nullptr) return false;
    if (lspcolor_options_set(settings.value, name, static_cast<size_t>(nameLength), bytes,
                             static_cast<size_t>(valueLength)) != LSPCOLOR_OK) {
      PyErr_Format(PyExc_ValueError, "%U is %R, which is %s", key, value,
                   lspcolor_setting_refusal(static_cast<size_t>(index)));
      return false;
    }
  }
  // The settings together, by the library's rule.
  size_t needs = 0;
  const char* needed = nullptr;
  const int conflicting = lspcolor_options_conflict(settings.value, &needs, &needed);
  if (conflicting < 0) return true;
  PyObject* const setting = PyTuple_GET_ITEM(names, conflicting);
  PyObject* const given = PyDict_GetItemWithError(keywords, setting);
  if (given == nullptr) {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s(): %U conflicts but was not given", function, setting);
    return false;
  }
  PyErr_Format(PyExc_ValueError, "%U is %R, which needs %U='%s'", setting, given,
               PyTuple_GET_ITEM(names, static_cast<Py_ssize_t>(needs)), needed);
  return false;
}

// The bytes of a source, a name or a background: bytes as they are, str
// as UTF-8 (kept by the str). False with TypeError for anything else.
bool ReadBytes(PyObject* object, const char* what, bool wantText, const char** bytes, Py_ssize_t* length) {
  if (wantText ? PyUnicode_Check(object) : PyBytes_Check(object)) {
    if (!wantText) {
      *bytes = PyBytes_AS_STRING(object);
      *length = PyBytes_GET_SIZE(object);
      return true;
    }
    *bytes = PyUnicode_AsUTF8AndSize(object, length);
    return *bytes != nullptr;
  }
  PyErr_Format(PyExc_TypeError, "%s must be %s, as the source is, not %.100s", what, wantText ? "str" : "bytes",
               Py_TYPE(object)->tp_name);
  return false;
}

bool ReadSource(PyObject* source, bool* isText, const char** bytes, Py_ssize_t* length) {
  *isText = PyUnicode_Check(source);
  if (!*isText && !PyBytes_Check(source)) {
    PyErr_Format(PyExc_TypeError, "source must be bytes or str, not %.100s", Py_TYPE(source)->tp_name);
    return false;
  }
  return ReadBytes(source, "source", *isText, bytes, length);
}

// A status other than LSPCOLOR_OK of a conversion of the `length` bytes
// at `text` as the exception it is. The settings were checked before, so
// an invalid argument is this module's fault.
PyObject* RaiseStatus(lspcolor_status status, const char* text, size_t length) {
  if (status == LSPCOLOR_OUT_OF_MEMORY) return PyErr_NoMemory();
  if (status == LSPCOLOR_TOO_LARGE) {
    PyErr_SetString(PyExc_MemoryError, "lspcolor: the page might outgrow the memory the library can have");
    return nullptr;
  }
  if (status == LSPCOLOR_INVALID_TEXT) {
    PyErr_Format(PyExc_ValueError, "the source %s", lspcolor_text_problem(text, length));
    return nullptr;
  }
  PyErr_Format(PyExc_SystemError, "lspcolor: the library refused its arguments (status %d)", static_cast<int>(status));
  return nullptr;
}

bool IsAscii(const char* bytes, size_t length) {
  unsigned char any = 0;
  for (size_t i = 0; i < length; ++i) any |= static_cast<unsigned char>(bytes[i]);
  return any < 0x80;
}

// The library's result as the type of the source, then released. The
// object is had with the GIL, the bytes copied into it without: a page is
// often many megabytes, whose copy would stop every other thread. Only
// text beyond ASCII is decoded with the GIL held.
PyObject* TakeResult(char* result, size_t length, bool isText) {
  const auto size = static_cast<Py_ssize_t>(length);
  bool ascii = true;
  if (isText) {
    Py_BEGIN_ALLOW_THREADS
    ascii = IsAscii(result, length);
    Py_END_ALLOW_THREADS
  }
  PyObject* value = nullptr;
  if (isText && !ascii) {
    value = PyUnicode_DecodeUTF8(result, size, "strict");
  } else {
    value = isText ? PyUnicode_New(size, 127) : PyBytes_FromStringAndSize(nullptr, size);
    if (value != nullptr) {
      void* const into = isText ? PyUnicode_DATA(value) : PyBytes_AS_STRING(value);
      Py_BEGIN_ALLOW_THREADS
      std::memcpy(into, result, length);
      Py_END_ALLOW_THREADS
    }
  }
  lspcolor_free(result);
  return value;
}

// The value of `key` in `dict`, borrowed: null when there is none, or
// with the exception set when the lookup failed (a lack of memory is no
// missing key).
PyObject* ItemOf(PyObject* dict, const char* key) {
  PyObject* const name = PyUnicode_FromString(key);
  if (name == nullptr) return nullptr;
  PyObject* const value = PyDict_GetItemWithError(dict, name);
  Py_DECREF(name);
  return value;
}

PyObject* Page(PyObject* module, PyObject* args, PyObject* keywords) {
  if (PyTuple_GET_SIZE(args) != 1) {
    PyErr_Format(PyExc_TypeError, "page() takes the source as its one positional argument (%zd given)",
                 PyTuple_GET_SIZE(args));
    return nullptr;
  }
  PyObject* const source = PyTuple_GET_ITEM(args, 0);
  bool isText = false;
  const char* text = nullptr;
  Py_ssize_t textLength = 0;
  if (!ReadSource(source, &isText, &text, &textLength)) return nullptr;
  // name and background are taken out of a copy; the rest are settings.
  PyObject* const settingsGiven = keywords != nullptr ? PyDict_Copy(keywords) : PyDict_New();
  if (settingsGiven == nullptr) return nullptr;
  PyObject* result = nullptr;
  PyObject* const nameObject = ItemOf(settingsGiven, "name");
  PyObject* const backgroundObject = PyErr_Occurred() == nullptr ? ItemOf(settingsGiven, "background") : nullptr;
  if (PyErr_Occurred() != nullptr) {
    Py_DECREF(settingsGiven);
    return nullptr;
  }
  Py_XINCREF(nameObject);
  Py_XINCREF(backgroundObject);
  const char* name = nullptr;
  Py_ssize_t nameLength = 0;
  const char* background = nullptr;
  Py_ssize_t backgroundLength = 0;
  Settings settings;
  if (nameObject == nullptr) {
    PyErr_SetString(PyExc_TypeError, "page() needs the keyword argument 'name' (the page's title and heading)");
  } else if (PyDict_DelItemString(settingsGiven, "name") == 0 &&
             (backgroundObject == nullptr || PyDict_DelItemString(settingsGiven, "background") == 0) &&
             ReadBytes(nameObject, "name", isText, &name, &nameLength) &&
             (backgroundObject == nullptr || backgroundObject == Py_None ||
              ReadBytes(backgroundObject, "background", isText, &background, &backgroundLength)) &&
             ReadSettings(module, "page", settingsGiven, settings)) {
    char* page = nullptr;
    size_t pageLength = 0;
    const char* declared = nullptr;
    size_t declaredLength = 0;
    lspcolor_status status;
    Py_BEGIN_ALLOW_THREADS
    status = lspcolor_page_with_settings(text, static_cast<size_t>(textLength), name, static_cast<size_t>(nameLength),
                                         background, static_cast<size_t>(backgroundLength), settings.value, &page,
                                         &pageLength, &declared, &declaredLength);
    Py_END_ALLOW_THREADS
    result = status == LSPCOLOR_OK ? TakeResult(page, pageLength, isText)
                                    : RaiseStatus(status, text, static_cast<size_t>(textLength));
  }
  Py_XDECREF(nameObject);
  Py_XDECREF(backgroundObject);
  Py_DECREF(settingsGiven);
  return result;
}

// The one positional argument of lines() and tokens(), the source.
PyObject* OnlySource(const char* function, PyObject* args) {
  if (PyTuple_GET_SIZE(args) != 1) {
    PyErr_Format(PyExc_TypeError, "%s() takes the source as its one positional argument (%zd given)", function,
                 PyTuple_GET_SIZE(args));
    return nullptr;
  }
  return PyTuple_GET_ITEM(args, 0);
}

PyObject* Lines(PyObject* module, PyObject* args, PyObject* keywords) {
  PyObject* const source = OnlySource("lines", args);
  bool isText = false;
  const char* text = nullptr;
  Py_ssize_t textLength = 0;
  Settings settings;
  if (source == nullptr || !ReadSource(source, &isText, &text, &textLength) ||
      !ReadSettings(module, "lines", keywords, settings)) {
    return nullptr;
  }
  char* lines = nullptr;
  size_t linesLength = 0;
  lspcolor_status status;
  Py_BEGIN_ALLOW_THREADS
  status = lspcolor_lines_with_settings(text, static_cast<size_t>(textLength), settings.value, &lines, &linesLength);
  Py_END_ALLOW_THREADS
  return status == LSPCOLOR_OK ? TakeResult(lines, linesLength, isText)
                               : RaiseStatus(status, text, static_cast<size_t>(textLength));
}

// The library's tokens of `length` bytes at `text`; false with the
// exception set when it fails. `*tokens` is released by lspcolor_free.
bool TokensOf(const char* text, size_t length, const void* settings, lspcolor_token** tokens, size_t* count) {
  lspcolor_status status;
  Py_BEGIN_ALLOW_THREADS
  status = lspcolor_tokens_with_settings(text, length, settings, tokens, count);
  Py_END_ALLOW_THREADS
  if (status == LSPCOLOR_OK) return true;
  RaiseStatus(status, text, length);
  return false;
}

// The cyclic collector held off while a list of millions of tuples is
// made: they hold no cycles, and each collection would walk them all
// again (most of the time taken, without this).
struct CollectorPaused {
#if PY_VERSION_HEX >= 0x030A0000
  int wasOn = PyGC_Disable();
  ~CollectorPaused() {
    if (wasOn) PyGC_Enable();
  }
#endif
};

// Counts code points while walking a UTF-8 text forward: the code point
// offset of a byte offset is the number of bytes before it that start a
// sequence. A byte offset inside a sequence counts as its end.
struct CodePointCounter {
  const unsigned char* bytes;
  bool ascii;
  size_t byteAt = 0;
  Py_ssize_t codePointAt = 0;

  Py_ssize_t At(size_t byteOffset) {
    if (ascii) return static_cast<Py_ssize_t>(byteOffset);
    // In locals: stores through `bytes` could alias the members.
    size_t at = byteAt;
    Py_ssize_t count = codePointAt;
    for (; at < byteOffset; ++at) count += (bytes[at] & 0xC0) != 0x80;
    byteAt = at;
    codePointAt = count;
    return count;
  }
};

// An offset as an int. PyLong_FromLong makes one-digit ints the quick way
// (CPython 3.11), which PyLong_FromSsize_t does not; long may be narrower.
PyObject* OffsetObject(Py_ssize_t offset) {
  if (offset <= LONG_MAX) return PyLong_FromLong(static_cast<long>(offset));
  return PyLong_FromSsize_t(offset);
}

// What one token of the object form costs: the Token (a tuple of three,
// and its depth beyond them)
// with the collector's header), its two offsets as ints past the cached
// small ones, and its slot in the list; each object in blocks of 16 bytes,
// as the allocator gives them.
size_t TokenObjectCost(const PyTypeObject* tokenType) {
  const auto inBlocks = [](Py_ssize_t size) { return (static_cast<size_t>(size) + 15) / 16 * 16; };
  const Py_ssize_t collectorHeader = 2 * static_cast<Py_ssize_t>(sizeof(void*));
  return inBlocks(collectorHeader + tokenType->tp_basicsize + 4 * tokenType->tp_itemsize) +
         2 * inBlocks(PyLong_Type.tp_basicsize + PyLong_Type.tp_itemsize) + sizeof(PyObject*);
}

// What a token of token_arrays() costs: two offsets, a kind and a depth.
constexpr size_t kTokenArraysCost = 2 * sizeof(long long) + 1 + sizeof(unsigned int);

// Whether a block of `bytes` can be had now. Let go at once, its pages
// never touched, it costs nothing; held in a volatile, as a block that is
// never used may be left out, and the check with it.
bool CanHave(size_t bytes) {
  void* volatile block = std::malloc(bytes);
  const bool had = block != nullptr;
  std::free(block);
  return had;
}

// The MemoryError of an object form that does not fit: its size, and the
// compact form instead. Any other exception is left as it is.
PyObject* TokenObjectsRefused(size_t count, size_t cost) {
  if (PyErr_Occurred() != nullptr && !PyErr_ExceptionMatches(PyExc_MemoryError)) return nullptr;
  PyErr_Clear();
  PyErr_Format(PyExc_MemoryError,
               "tokens(): %zu tokens as Token objects take about %zu MB (%zu bytes each), more than this process "
               "can have; token_arrays() gives them as arrays, %zu bytes a token",
               count, (count > SIZE_MAX / cost ? SIZE_MAX : count * cost) >> 20, cost, kTokenArraysCost);
  return nullptr;
}

// The library's `count` tokens of `text` as a list of Token, offsets in
// bytes or, when `codePoints`, in code points of the UTF-8 text. The
// memory they take is checked first, so that a text of millions of tokens
// is refused while the process can still say so.
PyObject* TokenList(const ModuleState* state, const char* text, bool codePoints, const lspcolor_token* tokens,
                    size_t count) {
  const size_t cost = TokenObjectCost(state->tokenType);
  if (count > static_cast<size_t>(PY_SSIZE_T_MAX) / cost || !CanHave(count * cost)) {
    return TokenObjectsRefused(count, cost);
  }
  PyObject* const list = PyList_New(static_cast<Py_ssize_t>(count));
  if (list == nullptr) return TokenObjectsRefused(count, cost);
  CodePointCounter offsets{reinterpret_cast<const unsigned char*>(text), !codePoints};
  const CollectorPaused paused;
  const int kindCount = KindCount();
  for (size_t i = 0; i < count; ++i) {
    const int kindOf = LSPCOLOR_TOKEN_KIND(tokens[i].kind);
    if (tokens[i].kind < 0 || kindOf >= kindCount) {
      PyErr_Format(PyExc_SystemError, "lspcolor: a token of unknown kind %d", tokens[i].kind);
      Py_DECREF(list);
      return nullptr;
    }
    PyObject* const token = PyStructSequence_New(state->tokenType);
    if (token == nullptr) {
      Py_DECREF(list);
      return TokenObjectsRefused(count, cost);
    }
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), token);
    PyObject* const kind = PyTuple_GET_ITEM(state->kindNames, kindOf);
    Py_INCREF(kind);
    PyStructSequence_SET_ITEM(token, 0, kind);
    PyStructSequence_SET_ITEM(token, 1, OffsetObject(offsets.At(tokens[i].start)));
    PyStructSequence_SET_ITEM(token, 2, OffsetObject(offsets.At(tokens[i].start + tokens[i].length)));
    PyStructSequence_SET_ITEM(token, 3, OffsetObject(LSPCOLOR_TOKEN_DEPTH(tokens[i].kind)));
    if (PyStructSequence_GET_ITEM(token, 1) == nullptr || PyStructSequence_GET_ITEM(token, 2) == nullptr ||
        PyStructSequence_GET_ITEM(token, 3) == nullptr) {
      Py_DECREF(list);
      return TokenObjectsRefused(count, cost);
    }
  }
  return list;
}

PyObject* Tokens(PyObject* module, PyObject* args, PyObject* keywords) {
  PyObject* const source = OnlySource("tokens", args);
  bool isText = false;
  const char* text = nullptr;
  Py_ssize_t textLength = 0;
  Settings settings;
  if (source == nullptr || !ReadSource(source, &isText, &text, &textLength) ||
      !ReadSettings(module, "tokens", keywords, settings)) {
    return nullptr;
  }
  lspcolor_token* tokens = nullptr;
  size_t count = 0;
  if (!TokensOf(text, static_cast<size_t>(textLength), settings.value, &tokens, &count)) return nullptr;
  PyObject* const list = TokenList(StateOf(module), text, isText && !PyUnicode_IS_ASCII(source), tokens, count);
  lspcolor_free(tokens);
  return list;
}

// An array.array of `typecode` and `count` zeros, made at its size: one
// item repeated, with no list of them first.
PyObject* ZeroArray(PyObject* arrayType, const char* typecode, size_t count) {
  PyObject* const one = PyObject_CallFunction(arrayType, "s(i)", typecode, 0);
  if (one == nullptr) return nullptr;
  PyObject* const array = PySequence_Repeat(one, static_cast<Py_ssize_t>(count));
  Py_DECREF(one);
  return array;
}

// The library's `count` tokens as TokenArrays (offsets as in TokenList),
// the arrays filled with the GIL let go.
PyObject* TokenArraysOf(const ModuleState* state, const char* text, bool codePoints, const lspcolor_token* tokens,
                        size_t count) {
  if (count > static_cast<size_t>(PY_SSIZE_T_MAX) / sizeof(long long)) return PyErr_NoMemory();
  PyObject* const arrays = PyStructSequence_New(state->tokenArraysType);
  if (arrays == nullptr) return nullptr;
  constexpr int kArrays = 4;
  constexpr const char* kTypecodes[kArrays] = {"q", "q", "B", "I"};  // starts, ends, kinds, depths
  Py_buffer views[kArrays];
  int held = 0;
  for (; held < kArrays; ++held) {
    PyObject* const array = ZeroArray(state->arrayType, kTypecodes[held], count);
    if (array == nullptr) break;
    PyStructSequence_SET_ITEM(arrays, held, array);
    if (PyObject_GetBuffer(array, &views[held], PyBUF_WRITABLE) != 0) break;
  }
  int unknownKind = -1;
  if (held == kArrays) {
    auto* const starts = static_cast<long long*>(views[0].buf);
    auto* const ends = static_cast<long long*>(views[1].buf);
    auto* const kinds = static_cast<unsigned char*>(views[2].buf);
    auto* const depths = static_cast<unsigned int*>(views[3].buf);
    const int kindCount = KindCount();
    Py_BEGIN_ALLOW_THREADS
    CodePointCounter offsets{reinterpret_cast<const unsigned char*>(text), !codePoints};
    for (size_t i = 0; i < count; ++i) {
      if (tokens[i].kind < 0 || LSPCOLOR_TOKEN_KIND(tokens[i].kind) >= kindCount) unknownKind = tokens[i].kind;
      starts[i] = offsets.At(tokens[i].start);
      ends[i] = offsets.At(tokens[i].start + tokens[i].length);
      kinds[i] = static_cast<unsigned char>(LSPCOLOR_TOKEN_KIND(tokens[i].kind));
      depths[i] = static_cast<unsigned int>(LSPCOLOR_TOKEN_DEPTH(tokens[i].kind));
    }
    Py_END_ALLOW_THREADS
  }
  for (int i = 0; i < held; ++i) PyBuffer_Release(&views[i]);
  if (held == kArrays && unknownKind >= 0) {
    PyErr_Format(PyExc_SystemError, "lspcolor: a token of unknown kind %d", unknownKind);
  }
  if (held < kArrays || unknownKind >= 0) {
    Py_DECREF(arrays);
    return nullptr;
  }
  return arrays;
}

// token_arrays(source, **settings): the tokens of tokens(), in arrays.
PyObject* TokenArrays(PyObject* module, PyObject* args, PyObject* keywords) {
  PyObject* const source = OnlySource("token_arrays", args);
  bool isText = false;
  const char* text = nullptr;
  Py_ssize_t textLength = 0;
  Settings settings;
  if (source == nullptr || !ReadSource(source, &isText, &text, &textLength) ||
      !ReadSettings(module, "token_arrays", keywords, settings)) {
    return nullptr;
  }
  lspcolor_token* tokens = nullptr;
  size_t count = 0;
  if (!TokensOf(text, static_cast<size_t>(textLength), settings.value, &tokens, &count)) return nullptr;
  PyObject* const arrays =
      TokenArraysOf(StateOf(module), text, isText && !PyUnicode_IS_ASCII(source), tokens, count);
  lspcolor_free(tokens);
  return arrays;
}

// _token_count(source, **settings): how many tokens the library makes,
// with no Python object for them: the library's own time, for the bench.
PyObject* TokenCount(PyObject* module, PyObject* args, PyObject* keywords) {
  PyObject* const source = OnlySource("_token_count", args);
  bool isText = false;
  const char* text = nullptr;
  Py_ssize_t textLength = 0;
  Settings settings;
  if (source == nullptr || !ReadSource(source, &isText, &text, &textLength) ||
      !ReadSettings(module, "_token_count", keywords, settings)) {
    return nullptr;
  }
  lspcolor_token* tokens = nullptr;
  size_t count = 0;
  if (!TokensOf(text, static_cast<size_t>(textLength), settings.value, &tokens, &count)) return nullptr;
  lspcolor_free(tokens);
  return PyLong_FromSize_t(count);
}

// How the lexer cuts the tokens of one page kind into runs: into runs of
// one finer kind by their bytes (`ofByte`), or whole as `whole`.
struct RunKinds {
  bool byBytes;
  unsigned char whole;
  unsigned char ofByte[256];
};

constexpr RunKinds WholeTokens(LexKind kind) { return RunKinds{false, static_cast<unsigned char>(kind), {}}; }

// Bytes in `set` are of kind `in`, all others of kind `out`.
constexpr RunKinds ByBytes(const char* set, LexKind in, LexKind out) {
  RunKinds kinds{true, 0, {}};
  for (auto& kind : kinds.ofByte) kind = static_cast<unsigned char>(out);
  for (; *set != '\0'; ++set) kinds.ofByte[static_cast<unsigned char>(*set)] = static_cast<unsigned char>(in);
  return kinds;
}

// By LSPCOLOR_TOKEN_* value; comments are cut by their opening instead.
constexpr RunKinds kRunKinds[] = {
    ByBytes(" \t\r\f\v", lexWhitespace, lexName),  // plain
    WholeTokens(lexKeyword),
    WholeTokens(lexHash),
    WholeTokens(lexCommentMultiline),
    WholeTokens(lexString),
    WholeTokens(lexNumber),
    ByBytes("()", lexPunctuation, lexOperator),  // operator
    WholeTokens(lexLineEnd),
};
static_assert(sizeof kRunKinds / sizeof kRunKinds[0] == kClassicKindCount);

// What _lex returns: an iterator over (index, type, value), the library's
// tokens had at once (the GIL let go), their tuples made one at a time as
// Pygments takes them, so that each is made and let go in turn.
struct LexTokens {
  PyObject_HEAD
  PyObject* text;     // the str being lexed
  PyObject* types;    // tuple: the Pygments type of each lexer kind
  PyObject* encoded;  // bytes, when the str has no UTF-8 of its own (lone surrogates); else null
  const unsigned char* bytes;
  size_t length;
  lspcolor_token* tokens;
  size_t count;
  size_t next;   // the token being cut into runs
  size_t runAt;  // the byte where its next run starts
  CodePointCounter offsets;
  bool restGiven;  // the text from a NUL on
  PyObject* given;  // the last tuple given, filled again when its taker has let it go
  PyObject* asciiCharacters;  // the module's
  bool typesTracked;  // each type one the collector tracks for good, as Pygments' are
  bool direct;  // the types are by the library's kinds, the rest's two after them
  int kindCount;  // the library's kinds
};

void LexTokensDealloc(PyObject* self) {
  auto* const lex = reinterpret_cast<LexTokens*>(self);
  PyTypeObject* const type = Py_TYPE(self);
  PyObject_GC_UnTrack(self);
  Py_CLEAR(lex->text);
  Py_CLEAR(lex->types);
  Py_CLEAR(lex->encoded);
  Py_CLEAR(lex->given);
  Py_CLEAR(lex->asciiCharacters);
  lspcolor_free(lex->tokens);
  lex->tokens = nullptr;
  PyObject_GC_Del(self);
  Py_DECREF(type);
}

int LexTokensTraverse(PyObject* self, visitproc visit, void* arg) {
  auto* const lex = reinterpret_cast<LexTokens*>(self);
  Py_VISIT(Py_TYPE(self));
  Py_VISIT(lex->types);
  Py_VISIT(lex->given);
  Py_VISIT(lex->asciiCharacters);
  return 0;
}

// The text of the bytes [from, to), the code points [first, last). A run
// of ASCII (as many bytes as code points, the last one ASCII: the UTF-8 is
// whole) is made from its bytes, a single character is Python's own.
PyObject* RunValue(const LexTokens* lex, size_t from, size_t to, Py_ssize_t first, Py_ssize_t last) {
  const auto length = static_cast<Py_ssize_t>(to - from);
  if (length != last - first || lex->bytes[to - 1] >= 0x80) return PyUnicode_Substring(lex->text, first, last);
  if (length == 1) {
    PyObject* const character = PyTuple_GET_ITEM(lex->asciiCharacters, lex->bytes[from]);
    Py_INCREF(character);
    return character;
  }
  PyObject* const value = PyUnicode_New(length, 127);
  if (value != nullptr) std::memcpy(PyUnicode_DATA(value), lex->bytes + from, to - from);
  return value;
}

// Whether the tuple last given may be filled again when nothing else holds
// it, as zip and enumerate do: Pygments unpacks each tuple and lets it go
// at once. Not on PyPy, whose C API copies a tuple once Python has it; not
// without the GIL, where a count of 1 proves nothing; not from 3.14 on,
// where a tuple keeps its hash.
#if defined(PYPY_VERSION) || defined(Py_GIL_DISABLED) || PY_VERSION_HEX >= 0x030E0000
constexpr bool kRefillTuples = false;
#else
constexpr bool kRefillTuples = true;
#endif

// (index, type, value) for the bytes [from, to) of the text, the code
// points [first, last).
PyObject* LexTuple(LexTokens* lex, int kind, size_t from, size_t to, Py_ssize_t first, Py_ssize_t last) {
  PyObject* const value = RunValue(lex, from, to, first, last);
  if (value == nullptr) return nullptr;
  PyObject* const index = OffsetObject(first);
  if (index == nullptr) {
    Py_DECREF(value);
    return nullptr;
  }
  PyObject* const type = PyTuple_GET_ITEM(lex->types, kind);
  Py_INCREF(type);
  PyObject* triple = lex->given;
  if (kRefillTuples && triple != nullptr && Py_REFCNT(triple) == 1) {
    PyObject* const oldIndex = PyTuple_GET_ITEM(triple, 0);
    PyObject* const oldType = PyTuple_GET_ITEM(triple, 1);
    PyObject* const oldValue = PyTuple_GET_ITEM(triple, 2);
    PyTuple_SET_ITEM(triple, 0, index);
    PyTuple_SET_ITEM(triple, 1, type);
    PyTuple_SET_ITEM(triple, 2, value);
    Py_DECREF(oldIndex);
    Py_DECREF(oldType);
    Py_DECREF(oldValue);
    // The collector may have untracked it, as a tuple of atoms.
    if (!lex->typesTracked && !PyObject_GC_IsTracked(triple)) PyObject_GC_Track(triple);
  } else {
    triple = PyTuple_New(3);
    if (triple == nullptr) {
      Py_DECREF(value);
      Py_DECREF(index);
      Py_DECREF(type);
      return nullptr;
    }
    PyTuple_SET_ITEM(triple, 0, index);
    PyTuple_SET_ITEM(triple, 1, type);
    PyTuple_SET_ITEM(triple, 2, value);
    Py_XSETREF(lex->given, triple);
  }
  Py_INCREF(triple);
  return triple;
}

PyObject* LexTokensNext(PyObject* self) {
  auto* const lex = reinterpret_cast<LexTokens*>(self);
  while (lex->next < lex->count) {
    const lspcolor_token& token = lex->tokens[lex->next];
    const size_t end = token.start + token.length;
    size_t from = lex->runAt > token.start ? lex->runAt : token.start;
    size_t to = end;
    int kind;
    if (lex->direct) {
      // Each token whole, the type of its kind; one the library does not
      // have yet is given as a line end is.
      kind = LSPCOLOR_TOKEN_KIND(token.kind) < lex->kindCount ? LSPCOLOR_TOKEN_KIND(token.kind) : LSPCOLOR_TOKEN_LINE_END;
    } else if (token.kind == LSPCOLOR_TOKEN_COMMENT) {
      // A comment that starts with ";" but not ";|" ends at its line's end.
      const bool single = lex->bytes[token.start] == ';' &&
                          (token.length == 1 || lex->bytes[token.start + 1] != '|');
      kind = single ? lexCommentSingle : lexCommentMultiline;
    } else {
      // A kind the library does not have yet is coloured as a line end is.
      const bool known = token.kind >= 0 && token.kind < kClassicKindCount;
      const RunKinds& kinds = kRunKinds[known ? token.kind : LSPCOLOR_TOKEN_LINE_END];
      if (kinds.byBytes) {
        // The next run of one finer kind within the token.
        kind = kinds.ofByte[lex->bytes[from]];
        for (to = from + 1; to < end && kinds.ofByte[lex->bytes[to]] == kind; ++to) {
        }
      } else {
        kind = kinds.whole;
      }
    }
    lex->runAt = to;
    if (to == end) ++lex->next;
    const Py_ssize_t first = lex->offsets.At(from);  // before `last`: the counter only goes forward
    const Py_ssize_t last = lex->offsets.At(to);
    if (last > first) return LexTuple(lex, kind, from, to, first, last);
  }
  // From a NUL, or a final DOS end-of-file mark, on: the rest, which the
  // page does not show.
  const size_t covered = lex->count > 0 ? lex->tokens[lex->count - 1].start + lex->tokens[lex->count - 1].length : 0;
  if (!lex->restGiven && covered < lex->length) {
    lex->restGiven = true;
    const bool afterNul = lex->bytes[covered] == '\0';
    const int rest = lex->direct ? lex->kindCount + (afterNul ? 0 : 1) : afterNul ? lexAfterNul : lexAfterEndMark;
    return LexTuple(lex, rest, covered, lex->length, lex->offsets.At(covered), PyUnicode_GET_LENGTH(lex->text));
  }
  return nullptr;
}

PyType_Slot kLexTokensSlots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&LexTokensDealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(&LexTokensTraverse)},
    {Py_tp_iter, reinterpret_cast<void*>(&PyObject_SelfIter)},
    {Py_tp_iternext, reinterpret_cast<void*>(&LexTokensNext)},
    {0, nullptr},
};

PyType_Spec kLexTokensSpec = {"lspcolor._LexTokens", sizeof(LexTokens), 0,
                              Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC, kLexTokensSlots};

// Whether each of `types` is an object the collector tracks and never
// untracks (it untracks only exact tuples and dicts). A tuple that holds
// one is never untracked either, so it need not be tracked again.
bool TrackedForGood(PyObject* types) {
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(types); ++i) {
    PyObject* const type = PyTuple_GET_ITEM(types, i);
    if (!PyObject_GC_IsTracked(type) || PyTuple_CheckExact(type) || PyDict_CheckExact(type)) return false;
  }
  return true;
}

// _lex(text, types, settings): what Pygments' get_tokens_unprocessed
// yields for `text` (a str), as an iterator of (index, type, value) with
// `types[k]` the type of lexer kind k (LEX_KINDS). The values joined are
// `text` itself: from a NUL on, where the page ends, the rest is one token
// of the kind "after-nul"; from a final end-of-file mark on (the mark and
// the line ends after it), one of the kind "after-end-mark". Lone surrogates go through as the bytes
// "surrogatepass" gives them, which the core reads as any other bytes.
PyObject* Lex(PyObject* module, PyObject* args) {
  PyObject* text = nullptr;
  PyObject* types = nullptr;
  PyObject* settingsCapsule = nullptr;
  int direct = 0;
  if (!PyArg_ParseTuple(args, "UO!O|p:_lex", &text, &PyTuple_Type, &types, &settingsCapsule, &direct)) return nullptr;
  // By the lexer's kinds, or (direct) by the library's and the rest's two.
  const int typesNeeded = direct ? KindCount() + 2 : static_cast<int>(lexKindCount);
  if (PyTuple_GET_SIZE(types) != typesNeeded) {
    PyErr_Format(PyExc_ValueError, "_lex(): %d types needed, one a %s kind", typesNeeded, direct ? "token" : "lexer");
    return nullptr;
  }
  const void* const settings = PyCapsule_GetPointer(settingsCapsule, "lspcolor.settings");
  if (settings == nullptr) return nullptr;
  PyObject* encoded = nullptr;  // holds the bytes when the str has no UTF-8 of its own
  const char* bytes = nullptr;
  Py_ssize_t length = 0;
  if (PyUnicode_IS_ASCII(text)) {
    bytes = static_cast<const char*>(PyUnicode_DATA(text));
    length = PyUnicode_GET_LENGTH(text);
  } else {
    bytes = PyUnicode_AsUTF8AndSize(text, &length);
    if (bytes == nullptr) {
      PyErr_Clear();
      encoded = PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass");
      if (encoded == nullptr) return nullptr;
      bytes = PyBytes_AS_STRING(encoded);
      length = PyBytes_GET_SIZE(encoded);
    }
  }
  lspcolor_token* tokens = nullptr;
  size_t count = 0;
  if (!TokensOf(bytes, static_cast<size_t>(length), settings, &tokens, &count)) {
    Py_XDECREF(encoded);
    return nullptr;
  }
  auto* const lex = PyObject_GC_New(LexTokens, StateOf(module)->lexTokensType);
  if (lex == nullptr) {
    lspcolor_free(tokens);
    Py_XDECREF(encoded);
    return nullptr;
  }
  Py_INCREF(text);
  Py_INCREF(types);
  lex->text = text;
  lex->types = types;
  lex->encoded = encoded;
  lex->bytes = reinterpret_cast<const unsigned char*>(bytes);
  lex->length = static_cast<size_t>(length);
  lex->tokens = tokens;
  lex->count = count;
  lex->next = 0;
  lex->runAt = 0;
  lex->offsets = CodePointCounter{lex->bytes, PyUnicode_IS_ASCII(text) != 0};
  lex->restGiven = false;
  lex->given = nullptr;
  lex->typesTracked = TrackedForGood(types);
  lex->direct = direct != 0;
  lex->kindCount = KindCount();
  lex->asciiCharacters = StateOf(module)->asciiCharacters;
  Py_INCREF(lex->asciiCharacters);
  PyObject_GC_Track(lex);
  return reinterpret_cast<PyObject*>(lex);
}

void ReleaseSettings(PyObject* capsule) {
  lspcolor_free(PyCapsule_GetPointer(capsule, "lspcolor.settings"));
  Py_XDECREF(static_cast<PyObject*>(PyCapsule_GetContext(capsule)));
}

// _settings(**settings): the settings checked once, as a capsule for _lex.
// The values are copied into the capsule's keeping, as the library keeps
// views of them.
PyObject* MakeSettings(PyObject* module, PyObject* args, PyObject* keywords) {
  if (PyTuple_GET_SIZE(args) != 0) {
    PyErr_SetString(PyExc_TypeError, "_settings() takes keyword arguments only");
    return nullptr;
  }
  // The values are held by a dict of their own inside the capsule's context.
  PyObject* const held = keywords != nullptr ? PyDict_Copy(keywords) : PyDict_New();
  if (held == nullptr) return nullptr;
  Settings settings;
  if (!ReadSettings(module, "AutoLispLexer", held, settings)) {
    Py_DECREF(held);
    return nullptr;
  }
  PyObject* const capsule = PyCapsule_New(settings.value, "lspcolor.settings", &ReleaseSettings);
  if (capsule == nullptr) {
    Py_DECREF(held);
    return nullptr;
  }
  settings.value = nullptr;  // the capsule has it now
  if (PyCapsule_SetContext(capsule, held) != 0) {
    Py_DECREF(held);
    Py_DECREF(capsule);
    return nullptr;
  }
  return capsule;
}

PyMethodDef kMethods[] = {
    {"page", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(&Page)), METH_VARARGS | METH_KEYWORDS,
     "page(source, *, name, background=None, **settings): the whole HTML page."},
    {"lines", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(&Lines)), METH_VARARGS | METH_KEYWORDS,
     "lines(source, **settings): the highlighted lines, the page's text between <PRE> and </PRE>."},
    {"tokens", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(&Tokens)), METH_VARARGS | METH_KEYWORDS,
     "tokens(source, **settings): the page's classification as a list of Token(kind, start, end)."},
    {"token_arrays", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(&TokenArrays)),
     METH_VARARGS | METH_KEYWORDS,
     "token_arrays(source, **settings): the tokens of tokens() as TokenArrays(starts, ends, kinds), "
     "three array.array."},
    {"_settings", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(&MakeSettings)),
     METH_VARARGS | METH_KEYWORDS, "The settings checked once, for _lex."},
    {"_lex", &Lex, METH_VARARGS, "The Pygments lexer's tokens of a str."},
    {"_token_count", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(&TokenCount)),
     METH_VARARGS | METH_KEYWORDS, "How many tokens the library makes of a source (for the bench)."},
    {nullptr, nullptr, 0, nullptr},
};

PyStructSequence_Field kTokenFields[] = {
    {"kind", "what the page colours the text as: one of KINDS"},
    {"start", "offset of the first byte (bytes source) or code point (str source)"},
    {"end", "offset just past the last"},
    {"depth", "a parenthesis's nesting depth in the autolisp reading (1 for the outermost list), else 0; "
              "an attribute, not one of the three unpacked"},
    {nullptr, nullptr},
};

PyStructSequence_Desc kTokenDesc = {"lspcolor.Token", "A run of the source of one kind.", kTokenFields, 3};

PyStructSequence_Field kTokenArraysFields[] = {
    {"starts", "array.array('q'): each token's start, as Token.start"},
    {"ends", "array.array('q'): each token's end, as Token.end"},
    {"kinds", "array.array('B'): each token's kind, as its index in KINDS"},
    {"depths", "array.array('I'): each token's depth, as Token.depth; an attribute, not one of the three unpacked"},
    {nullptr, nullptr},
};

PyStructSequence_Desc kTokenArraysDesc = {"lspcolor.TokenArrays", "The tokens of a source, in three arrays.",
                                          kTokenArraysFields, 3};

// A tuple of str from C strings.
PyObject* Names(const char* const* names, Py_ssize_t count) {
  PyObject* const tuple = PyTuple_New(count);
  for (Py_ssize_t i = 0; tuple != nullptr && i < count; ++i) {
    PyObject* const name = PyUnicode_FromString(names[i]);
    if (name == nullptr) {
      Py_DECREF(tuple);
      return nullptr;
    }
    PyTuple_SET_ITEM(tuple, i, name);
  }
  return tuple;
}

// The library's `count` names of `name(i)`, in its order.
PyObject* LibraryNames(size_t count, const char* (*name)(size_t)) {
  PyObject* const names = PyTuple_New(static_cast<Py_ssize_t>(count));
  for (size_t i = 0; names != nullptr && i < count; ++i) {
    PyObject* const text = PyUnicode_FromString(name(i));
    if (text == nullptr) {
      Py_DECREF(names);
      return nullptr;
    }
    PyTuple_SET_ITEM(names, static_cast<Py_ssize_t>(i), text);
  }
  return names;
}

// The library's settings by name, in its order.
PyObject* SettingNames() {
  const size_t count = lspcolor_setting_count();
  PyObject* const names = PyTuple_New(static_cast<Py_ssize_t>(count));
  for (size_t i = 0; names != nullptr && i < count; ++i) {
    PyObject* const name = PyUnicode_FromString(lspcolor_setting_name(i));
    if (name == nullptr) {
      Py_DECREF(names);
      return nullptr;
    }
    PyTuple_SET_ITEM(names, static_cast<Py_ssize_t>(i), name);
  }
  return names;
}

int MakeState(PyObject* module) {
  ModuleState* const state = StateOf(module);
  state->settingNames = SettingNames();
  if (state->settingNames == nullptr) return -1;
  state->kindNames = LibraryNames(lspcolor_token_kind_count(), lspcolor_token_kind_name);
  if (state->kindNames == nullptr) return -1;
  state->tokenType = PyStructSequence_NewType(&kTokenDesc);
  if (state->tokenType == nullptr) return -1;
  state->tokenArraysType = PyStructSequence_NewType(&kTokenArraysDesc);
  if (state->tokenArraysType == nullptr) return -1;
  PyObject* const arrayModule = PyImport_ImportModule("array");
  if (arrayModule == nullptr) return -1;
  state->arrayType = PyObject_GetAttrString(arrayModule, "array");
  Py_DECREF(arrayModule);
  if (state->arrayType == nullptr) return -1;
  state->lexTokensType = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&kLexTokensSpec));
  if (state->lexTokensType == nullptr) return -1;
  state->asciiCharacters = PyTuple_New(128);
  if (state->asciiCharacters == nullptr) return -1;
  for (int code = 0; code < 128; ++code) {
    PyObject* const character = PyUnicode_FromOrdinal(code);
    if (character == nullptr) return -1;
    PyTuple_SET_ITEM(state->asciiCharacters, code, character);
  }
  PyObject* const lexKinds = Names(kLexKindNames, lexKindCount);
  if (lexKinds == nullptr) return -1;
  PyObject* const kindTypes = LibraryNames(lspcolor_token_kind_count(), lspcolor_token_kind_pygments_type);
  if (kindTypes == nullptr) {
    Py_DECREF(lexKinds);
    return -1;
  }
  if (PyModule_AddObjectRef(module, "SETTINGS", state->settingNames) < 0 ||
      PyModule_AddObjectRef(module, "KINDS", state->kindNames) < 0 ||
      PyModule_AddObjectRef(module, "Token", reinterpret_cast<PyObject*>(state->tokenType)) < 0 ||
      PyModule_AddObjectRef(module, "TokenArrays", reinterpret_cast<PyObject*>(state->tokenArraysType)) < 0 ||
      lexKinds == nullptr || PyModule_AddObject(module, "LEX_KINDS", lexKinds) < 0 ||
      kindTypes == nullptr || PyModule_AddObjectRef(module, "KIND_TYPES", kindTypes) < 0 ||
      PyModule_AddStringConstant(module, "__version__", lspcolor_version()) < 0) {
    Py_XDECREF(lexKinds);
    Py_XDECREF(kindTypes);
    return -1;
  }
  Py_DECREF(kindTypes);
  return 0;
}

// The module's state made. CPython 3.11's PyStructSequence_NewType can
// fail for want of memory without saying so: the failure is then said.
int Exec(PyObject* module) {
  if (MakeState(module) == 0) return 0;
  if (PyErr_Occurred() == nullptr) PyErr_NoMemory();
  return -1;
}

int Traverse(PyObject* module, visitproc visit, void* arg) {
  ModuleState* const state = StateOf(module);
  Py_VISIT(state->settingNames);
  Py_VISIT(state->kindNames);
  Py_VISIT(state->tokenType);
  Py_VISIT(state->tokenArraysType);
  Py_VISIT(state->arrayType);
  Py_VISIT(state->lexTokensType);
  Py_VISIT(state->asciiCharacters);
  return 0;
}

int Clear(PyObject* module) {
  ModuleState* const state = StateOf(module);
  Py_CLEAR(state->settingNames);
  Py_CLEAR(state->kindNames);
  Py_CLEAR(state->tokenType);
  Py_CLEAR(state->tokenArraysType);
  Py_CLEAR(state->arrayType);
  Py_CLEAR(state->lexTokensType);
  Py_CLEAR(state->asciiCharacters);
  return 0;
}

void Free(void* module) { Clear(static_cast<PyObject*>(module)); }

PyModuleDef_Slot kSlots[] = {{Py_mod_exec, reinterpret_cast<void*>(&Exec)}, {0, nullptr}};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "lspcolor._lspcolor", "AutoLISP as syntax-coloured HTML: the C library's conversions.",
    sizeof(ModuleState),   kMethods,             kSlots,
    &Traverse,             &Clear,               &Free,
};

}  // namespace

PyMODINIT_FUNC PyInit__lspcolor(void) { return PyModuleDef_Init(&kModule); }
