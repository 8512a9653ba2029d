/** AutoLISP source: a string (encoded as UTF-8) or bytes (any 8-bit code page, as they are; UTF-16 with its byte-order mark, converted to UTF-8). */
export type Source = string | Uint8Array;

/**
 * The settings for publishing; every one is off by default. A key that is
 * no setting throws a RangeError, a value of another type a TypeError.
 */
export interface LinesOptions {
  /** The character set the page declares: "" (none), "auto" in any case ("utf-8" when the text is valid UTF-8), or a label of the WHATWG Encoding Standard such as "windows-1252", declared as given. With one, a name and background beyond ASCII are written as letters (numeric references on a page that does not declare UTF-8). Checked for the lines too, though they declare nothing. */
  charset?: string;
  /** "exact" (the built-in names as listed) or "any-case" (in any letter case: SETQ, Command). */
  keywords?: 'exact' | 'any-case';
  /** "off" or "on": a ";" that opens a comment and is followed by "|" opens a block comment, which runs over line ends to the next "|;". */
  blockComments?: 'off' | 'on';
  /**
   * "font" (the page's FONT tags, the default) or "class": each kind a span with a class (lsp-keyword, lsp-hash,
   * lsp-comment, lsp-string, lsp-number, lsp-operator) in `<pre class="lspcolor"><code>`, coloured by lspcolor.css;
   * a page is then an HTML5 document with the stylesheet inline.
   */
  markup?: 'font' | 'class';
  /** "auto" (light or dark by the reader's scheme, the default), or a palette fixed by the pre's class. Needs markup "class". */
  palette?: 'auto' | 'light' | 'dark' | 'classic';
  /** "on": each line a span with the anchor L<number> and its number's link to itself. Needs markup "class". */
  lineNumbers?: 'off' | 'on';
  /**
   * "classic" (the default page's reading) or "autolisp": as the AutoLISP reader takes the text apart (whole
   * names, built-ins in any case, T and nil, definitions, escapes, both comments, each parenthesis's depth);
   * keywords and blockComments do not apply to it; or "dcl": a .dcl dialog file (names defined, tile types,
   * strings, numbers, comments, each brace's depth), in the same kinds.
   */
  syntax?: 'classic' | 'autolisp' | 'dcl';
}

export interface PageOptions extends LinesOptions {
  /** Shown as the page's title and heading, as the command shows its file argument. */
  name?: string;
  /** The page's background image, as the command's second argument. */
  background?: string;
}

/**
 * Why a conversion failed, numbered as in lspcolor.h: 1 out of memory,
 * 2 an option it cannot use, 3 a result (page, lines or tokens) that might
 * not fit in the memory the converter may have, 4 bytes that start as UTF-16
 * but have an odd number of bytes or a lone surrogate.
 */
export type Status = 1 | 2 | 3 | 4;

/**
 * What `page`, `lines` and `tokens` throw when they can't convert: a RangeError
 * naming the option for status 2 (a value the converter refuses).
 */
export interface ConversionError extends Error {
  readonly status: Status;
}

/** A token's kind: the colour the page gives its text, or the line end (a line feed, with a carriage return right before it). */
export type TokenKind = 'plain' | 'keyword' | 'hash' | 'comment' | 'string' | 'number' | 'operator' | 'line-end'
  /** The autolisp reading's finer kinds (`syntax: 'autolisp'`). */
  | 'constant' | 'definition' | 'parenthesis' | 'escape' | 'real' | 'block-comment' | 'symbol';

/** A run of the source of one kind: `source.slice(start, end)` is its text (offsets in UTF-16 code units for a string, bytes for bytes; for UTF-16 bytes, bytes of the UTF-8 they are converted to). */
export interface Token {
  readonly kind: TokenKind;
  readonly start: number;
  readonly end: number;
  /** A parenthesis's nesting depth: how many lists are open around it, 1 for the outermost, 0 for a ")" that closes none. */
  readonly depth?: number;
}

export interface Converter {
  /** The version, such as "1.0.0". */
  readonly version: string;
  /** The whole page: a string for a string, bytes for bytes. Throws a {@link ConversionError} when it can't. */
  page(source: string, options?: PageOptions): string;
  page(source: Uint8Array, options?: PageOptions): Uint8Array;
  page(source: Source, options?: PageOptions): Source;
  /** The highlighted lines alone, as they stand between <PRE> and </PRE>, for a page or a code block of your own. */
  lines(source: string, options?: LinesOptions): string;
  lines(source: Uint8Array, options?: LinesOptions): Uint8Array;
  lines(source: Source, options?: LinesOptions): Source;
  /**
   * The page's classification as data: the tokens of the source up to its first NUL (and before a final end-of-file mark, 0x1A), in order, covering it once.
   * Neighbours of one kind on a line are merged; each line end is a token of its own and no other token crosses one.
   */
  tokens(source: Source, options?: LinesOptions): Token[];
}

/** Loads the converter once; later calls give the same one. A load that failed is not kept: the next call tries again. */
export function load(): Promise<Converter>;
