/*
 * lspcolor: AutoLISP source text as a syntax-coloured HTML page, the same
 * page as the lspcolor command writes, from a program of one's own.
 *
 * Bytes in, bytes out: no 8-bit character set is converted, and the text
 * ends at its first NUL byte, and before a DOS end-of-file mark (0x1A)
 * that only line ends and further marks follow. A text that starts with a
 * UTF-16 byte-order mark (FF FE or FE FF) is UTF-16: up to its first
 * U+0000, it is converted to UTF-8, which its page declares (utf-8,
 * whatever the charset option); token offsets are then offsets into that
 * UTF-8. Lines end at a line feed (a carriage return right before it is
 * dropped); the result's lines end in a line feed. Nothing is shared
 * between calls, so any thread may call any function at any time.
 *
 * Link with -llspcolor (pkg-config lspcolor, or CMake's
 * find_package(lspcolor) and the target lspcolor::lspcolor).
 */
#ifndef LSPCOLOR_H
#define LSPCOLOR_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a conversion returns. On anything but LSPCOLOR_OK nothing was
 * allocated and the result pointers hold NULL and 0. */
typedef enum lspcolor_status {
  LSPCOLOR_OK = 0,
  LSPCOLOR_OUT_OF_MEMORY = 1,    /* the memory for the result could not be had */
  LSPCOLOR_INVALID_ARGUMENT = 2, /* NULL for a result, or for bytes of nonzero length; an
                                    option that can't be used */
  LSPCOLOR_TOO_LARGE = 3,        /* WebAssembly only: the result might outgrow the memory
                                    the module can have: a page or lines are refused before
                                    they are made, tokens once their array would pass it */
  LSPCOLOR_INVALID_TEXT = 4      /* the text starts with a UTF-16 byte-order mark but has an
                                    odd number of bytes or a lone surrogate */
} lspcolor_status;

/* Converts the `text_length` bytes at `text` into the whole page: the
 * frame with `name` (shown as title and heading, as the command shows its
 * file argument) and, when `background_length` is not 0, `background` as
 * the page's background image, around the highlighted lines. On
 * LSPCOLOR_OK, `*page` is a new block of `*page_length` bytes (followed by
 * a NUL that the length leaves out), released by lspcolor_free. */
lspcolor_status lspcolor_page(const char *text, size_t text_length, const char *name, size_t name_length,
                              const char *background, size_t background_length, char **page,
                              size_t *page_length);

/* The same for just the highlighted lines: the text between "<PRE>" and
 * "</PRE>" of the page, one line per source line, for a page of one's
 * own. */
lspcolor_status lspcolor_lines(const char *text, size_t text_length, char **lines, size_t *lines_length);

/* Settings for publishing, beyond the default page. Start from
 * LSPCOLOR_OPTIONS_INIT (every setting off, `size` set), then set what you
 * need. `size` is the size of the struct the caller was built with: a
 * later version that adds settings reads only those within it, so a
 * program built against this header keeps working. */
typedef struct lspcolor_options {
  size_t size;           /* sizeof(lspcolor_options) */
  const char *charset;   /* NULL or "": no declaration, the default; "auto" in any letter case:
                            "utf-8" when the text is valid UTF-8, else none; or a label of
                            the WHATWG Encoding Standard in any case, such as "utf-8",
                            "windows-1252", "gbk", declared as given by a META line right
                            after "<HEAD>" (not those of UTF-16 or of the replacement
                            encoding: a page of bytes is in neither). With a charset, the
                            name and background, when valid UTF-8, are written in UTF-8 on
                            a page that declares UTF-8 and with each letter beyond ASCII as
                            a numeric character reference (&#x6279;) on any other */
  int keywords_any_case; /* nonzero: built-in names in any ASCII letter case ("SETQ", "Command")
                            are keywords too, each keeping its own bytes; 0: exact, the default */
  int block_comments;    /* nonzero: a ";" that opens a comment and is followed by "|" opens a
                            block comment, which runs over line ends to the next "|;"; 0: off,
                            the default */
  const char *markup;    /* NULL, "" or "font": the page's FONT markup, the default; "class": each
                            kind a span with a class (lsp-keyword, lsp-hash, lsp-comment,
                            lsp-string, lsp-number, lsp-operator) inside
                            <pre class="lspcolor"><code>, coloured by lspcolor.css; the page is
                            then an HTML5 document with the stylesheet inlined */
  const char *palette;   /* NULL, "" or "auto": light or dark by the reader's scheme; "light",
                            "dark", "classic": fixed by a class on the pre (class markup only) */
  int line_numbers;      /* nonzero: each line a span with the anchor "L<number>" and its number's
                            link (class markup only); 0: none, the default */
  const char *syntax;    /* NULL, "" or "classic": the default page's reading of the text;
                            "autolisp": as the AutoLISP reader takes it: whole symbols, numbers,
                            strings with their escapes, ";" and ";|...|;" comments, the built-in
                            functions in any letter case, T and nil, the name each defun
                            defines and each parenthesis's depth (keywords_any_case and
                            block_comments are then what it does anyway); "dcl": as AutoCAD's
                            dialog language (.dcl files): line and block comments, strings,
                            the names dialogs and tiles define, tile types, attributes,
                            numbers, true and false, and each brace's depth */
  const char *id_prefix; /* NULL or "": none, the default; else written before each line's anchor
                            and link, "<prefix>L<number>", so that several blocks on one page keep
                            ids of their own: a letter, then up to 63 letters, digits, "_" and
                            "-" (line numbers only) */
} lspcolor_options;

#define LSPCOLOR_OPTIONS_INIT { sizeof(lspcolor_options), NULL, 0, 0, NULL, NULL, 0, NULL, NULL }

/* lspcolor_page with `options` (NULL: the defaults, the same as
 * lspcolor_page). A charset that is not "auto" or a label, a markup or
 * palette that is none of its values, an id prefix the setting refuses, a
 * palette other than auto, line numbers or an id prefix without markup
 * "class", an id prefix without line numbers, or a `size` smaller than that of its
 * first member, is LSPCOLOR_INVALID_ARGUMENT. */
lspcolor_status lspcolor_page_with_options(const char *text, size_t text_length, const char *name,
                                           size_t name_length, const char *background, size_t background_length,
                                           const lspcolor_options *options, char **page, size_t *page_length);

/* lspcolor_lines with `options` (all but the charset change lines, which
 * in class markup are the block <pre class="lspcolor"><code>...
 * </code></pre>; the charset is checked all the same). */
lspcolor_status lspcolor_lines_with_options(const char *text, size_t text_length, const lspcolor_options *options,
                                            char **lines, size_t *lines_length);

/* A token: `length` (never 0) bytes from offset `start` of the text, of one
 * kind, LSPCOLOR_TOKEN_*: the colour the page gives them (keyword and hash
 * bold blue, comment green italics, string red, number purple, operator
 * maroon, plain none), or the line end: a line feed, with a carriage
 * return right before it. The autolisp reading gives the kinds from
 * LSPCOLOR_TOKEN_CONSTANT on as well; there a symbol of the program's own
 * is LSPCOLOR_TOKEN_SYMBOL, plain text is blanks, a keyword a built-in
 * function, a number an integer, an operator the quote or the dot of a
 * dotted pair. `kind` holds the kind in its low 8 bits,
 * LSPCOLOR_TOKEN_KIND(kind); above them a parenthesis holds its depth,
 * LSPCOLOR_TOKEN_DEPTH(kind): how many lists are open around it, 1 for the
 * outermost (0 for a ")" that closes none; at most 0x7FFFFF, which deeper
 * ones give too). Every other token's kind is its kind alone. */
typedef struct lspcolor_token {
  size_t start;
  size_t length;
  int kind;
} lspcolor_token;

#define LSPCOLOR_TOKEN_PLAIN 0
#define LSPCOLOR_TOKEN_KEYWORD 1
#define LSPCOLOR_TOKEN_HASH 2
#define LSPCOLOR_TOKEN_COMMENT 3
#define LSPCOLOR_TOKEN_STRING 4
#define LSPCOLOR_TOKEN_NUMBER 5
#define LSPCOLOR_TOKEN_OPERATOR 6
#define LSPCOLOR_TOKEN_LINE_END 7
#define LSPCOLOR_TOKEN_CONSTANT 8       /* T and nil */
#define LSPCOLOR_TOKEN_DEFINITION 9     /* the name a defun or defun-q defines */
#define LSPCOLOR_TOKEN_PARENTHESIS 10
#define LSPCOLOR_TOKEN_ESCAPE 11        /* a backslash escape inside a string */
#define LSPCOLOR_TOKEN_REAL 12          /* a number with a decimal point or an exponent */
#define LSPCOLOR_TOKEN_BLOCK_COMMENT 13 /* ;| to |;, a token each line */
#define LSPCOLOR_TOKEN_SYMBOL 14        /* a symbol that is none of the above */

#define LSPCOLOR_TOKEN_KIND(kind) ((kind) & 0xFF)
#define LSPCOLOR_TOKEN_DEPTH(kind) (((kind) >> 8) & 0x7FFFFF)

/* The kinds by number, 0 to lspcolor_token_kind_count() - 1: the name the
 * module, npm and Python give each ("keyword", "line-end", ...), the class
 * of its span in class markup ("lsp-keyword"; "" for the kinds without a
 * span) and the Pygments token type the autolisp reading maps it to
 * ("Name.Builtin"). NULL for a number past the count. */
size_t lspcolor_token_kind_count(void);
const char *lspcolor_token_kind_name(size_t kind);
const char *lspcolor_token_kind_class(size_t kind);
const char *lspcolor_token_kind_pygments_type(size_t kind);

/* The page's classification of `text` with `options` (NULL: the defaults)
 * as tokens: in order, covering the text (up to its first NUL, before a
 * final end-of-file mark; for UTF-16, the UTF-8 it is converted to, which
 * the offsets then count in) exactly once, none crossing a line end. Adjacent bytes of one kind on one line are
 * merged: no two neighbouring tokens of a line have the same kind; each
 * line end is a token of its own. On LSPCOLOR_OK, `*tokens` is a new array
 * of `*count` tokens (NULL when there are none), released by
 * lspcolor_free. The statuses are those of lspcolor_lines_with_options. */
lspcolor_status lspcolor_tokens(const char *text, size_t text_length, const lspcolor_options *options,
                                lspcolor_token **tokens, size_t *count);

/* Nonzero when the `charset_length` bytes at `charset` may be the charset
 * of lspcolor_options, as they are (nothing is trimmed): empty, "auto" or a
 * label; 0 for anything else, which the conversions refuse. For a program
 * that checks a setting before it converts. */
int lspcolor_is_charset_setting(const char *charset, size_t charset_length);

/* The settings by name, as every front end names them ("charset",
 * "keywords", ...), for a host that passes its users' settings through
 * without restating them: lspcolor_setting_count settings, each with its
 * name and what a refused value is told ("neither exact nor any-case",
 * said after "which is "). Both give NULL for an index past the count. */
size_t lspcolor_setting_count(void);
const char *lspcolor_setting_name(size_t index);
const char *lspcolor_setting_refusal(size_t index);

/* A settings value: every setting at its default, or NULL when there is no
 * memory for it. Given settings one at a time by lspcolor_options_set, used
 * by any number of conversions below, released by lspcolor_free. It keeps
 * views of the values given, which must outlive it. */
void *lspcolor_options_new(void);

/* Sets the setting named by the `name_length` bytes at `name` to the
 * `value_length` bytes at `value`, as they are (nothing is trimmed).
 * LSPCOLOR_INVALID_ARGUMENT, the settings unchanged, for NULL settings, a
 * name that is no setting or a value the setting refuses. */
lspcolor_status lspcolor_options_set(void *options, const char *name, size_t name_length, const char *value,
                                     size_t value_length);

/* lspcolor_page_with_options, lspcolor_lines_with_options and
 * lspcolor_tokens with a settings value of lspcolor_options_new (NULL is
 * LSPCOLOR_INVALID_ARGUMENT). The page also gives the charset it declares
 * at `*declared`, `*declared_length` (a view into the value given, or a
 * fixed text; empty: none). */
lspcolor_status lspcolor_page_with_settings(const char *text, size_t text_length, const char *name,
                                            size_t name_length, const char *background, size_t background_length,
                                            const void *options, char **page, size_t *page_length,
                                            const char **declared, size_t *declared_length);
lspcolor_status lspcolor_lines_with_settings(const char *text, size_t text_length, const void *options,
                                             char **lines, size_t *lines_length);
lspcolor_status lspcolor_tokens_with_settings(const char *text, size_t text_length, const void *options,
                                              lspcolor_token **tokens, size_t *count);

/* Nonzero when the `text_length` bytes at `text` are valid UTF-8: the
 * judgement the charset "auto" declares by. */
int lspcolor_is_valid_utf8(const char *text, size_t text_length);

/* Nonzero when the text starts with a UTF-16 byte-order mark (FF FE or
 * FE FF): the conversions read it as UTF-16 and give UTF-8. */
int lspcolor_starts_as_utf16(const char *text, size_t text_length);

/* Why the text cannot be converted (a phrase that follows the file's name,
 * as the command says it: "starts with a UTF-16 byte-order mark but has an
 * odd number of bytes"), or "" when it can; the reason behind
 * LSPCOLOR_INVALID_TEXT. A constant: never released. */
const char *lspcolor_text_problem(const char *text, size_t text_length);

/* Releases a result of the functions above, or a block from
 * lspcolor_alloc. NULL is ignored. */
void lspcolor_free(void *block);

/* A block of `size` bytes (at least 1) that lspcolor_free releases, or NULL:
 * for hosts that must place the text in the library's own memory, such as
 * the JavaScript side of the WebAssembly module. */
void *lspcolor_alloc(size_t size);

/* The library's version, such as "1.0.0". */
const char *lspcolor_version(void);

#ifdef __cplusplus
}
#endif

#endif /* LSPCOLOR_H */
