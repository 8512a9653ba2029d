/** AutoLISP source: a string (encoded as UTF-8) or bytes (any 8-bit code page, as they are; UTF-16 with its byte-order mark, converted to UTF-8). */
export type Source = string | Uint8Array;

/**
 * The settings for publishing; every one is off by default. Options are a
 * plain object whose own properties are the settings (not a Map, an array
 * or an object that inherits them: a TypeError). A key that is no setting
 * throws a RangeError, a value of another type a TypeError.
 */
export interface Settings {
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
  /** Written before each line's anchor, "b2-L12", so that several numbered blocks on one page keep ids of their own: "" (none, the default), or a letter then up to 63 letters, digits, "_" and "-". Needs lineNumbers "on". */
  idPrefix?: string;
}

/** The settings of `lines` and `tokens`: no page's name or background, so that page options are refused. */
export interface LinesOptions extends Settings {
  name?: never;
  background?: never;
}

export interface PageOptions extends Settings {
  /** Shown as the page's title and heading, as the command shows its file argument. */
  name?: string;
  /** The page's background image, as the command's second argument. */
  background?: string;
}

/**
 * Why a conversion failed, numbered as in lspcolor.h: 1 out of memory,
 * 2 an option it cannot use (a RangeError naming it), 3 a result (page,
 * lines or tokens) that might not fit in the memory the converter may have,
 * or tokens too many for this JavaScript heap as objects (use
 * `tokenArrays`), 4 bytes that start as UTF-16 but have an odd number of
 * bytes or a lone surrogate.
 */
export type Status = 1 | 2 | 3 | 4;

/**
 * What `page`, `lines`, `tokens` and `tokenArrays` throw when they can't
 * convert: an Error with the status, a RangeError for status 2. An argument
 * of the wrong type is a TypeError, which has no status.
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

/**
 * The tokens as arrays, for large texts: token i runs from `starts[i]` to
 * `ends[i]` (offsets as in {@link Token}) and is of the kind
 * `tokenKinds[kinds[i]]`, with `depths[i]` a parenthesis's depth ({@link Token.depth}; 0 for every other token).
 * Each token takes 13 bytes, outside the JavaScript heap; a token object takes about 60 bytes of it.
 */
export interface TokenArrays {
  readonly starts: Uint32Array;
  readonly ends: Uint32Array;
  readonly kinds: Uint8Array;
  readonly depths: Uint32Array;
}

export interface Converter {
  /** The version, such as "1.0.0". */
  readonly version: string;
  /** The token kinds, indexed by the numbers of {@link TokenArrays.kinds}. */
  readonly tokenKinds: readonly TokenKind[];
  /**
   * The whole page: a string for a string, bytes for bytes. Throws a {@link ConversionError} when it can't. A string
   * is Unicode, so its page declares UTF-8 or nothing: another charset needs the text's bytes (a RangeError, status 2).
   */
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
  /**
   * The same tokens as {@link tokens}, in three typed arrays. `tokens` refuses (status 3) tokens that would not
   * fit in what is left of the JavaScript heap as objects; these arrays hold up to the converter's own limit.
   */
  tokenArrays(source: Source, options?: LinesOptions): TokenArrays;
}

/** Loads the converter once; later calls give the same one. A load that failed is not kept: the next call tries again. */
export function load(): Promise<Converter>;
