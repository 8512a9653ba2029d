// Every export of the npm package used as its README shows, for
// `tsc --strict --noEmit` in a project that installed it. Below the
// uses, what the types must refuse, each marked as an expected error.
import {
  load, type ConversionError, type Converter, type LinesOptions, type PageOptions, type Source, type Status,
  type Token, type TokenArrays, type TokenKind,
} from 'lspcolor';

const lspcolor: Converter = await load();
export const version: string = lspcolor.version;

const settings: PageOptions = { name: 'demo.lsp', background: 'paper.png', charset: 'auto', keywords: 'any-case' };
const lineSettings: LinesOptions = { keywords: 'exact', charset: 'auto' };
const classSettings: PageOptions = { name: 'demo.lsp', markup: 'class', palette: 'dark', lineNumbers: 'on', idPrefix: 'b2-' };
export const classPage: string = lspcolor.page('(princ)\r\n', classSettings);
export const classLines: string = lspcolor.lines('(princ)\r\n', { markup: 'class', palette: 'auto', lineNumbers: 'off' });

// A string gives a string, bytes give bytes.
export const lines: string = lspcolor.lines('(setq x (getpoint "\\nPoint: ")) ; ask\r\n');
export const page: string = lspcolor.page('(princ)\r\n', settings);
export const pageBytes: Uint8Array = lspcolor.page(new Uint8Array([0x28, 0x29]), { name: 'demo.lsp' });
export const linesBytes: Uint8Array = lspcolor.lines(new Uint8Array([0x28, 0x29]), lineSettings);

// Either, held as a Source, gives a Source.
export const highlight = (source: Source): Source => lspcolor.lines(source, { keywords: 'any-case' });
export const publish = (source: Source): Source => lspcolor.page(source, settings);

// Tokens slice the source they came from, a string or bytes.
export const tokens: Token[] = lspcolor.tokens('(setq x 1) ; \u{1F600}\n', lineSettings);
export const tokenTexts: string[] = tokens.map(({ start, end }) => '(setq x 1)'.slice(start, end));
export const byteTokens: Token[] = lspcolor.tokens(new Uint8Array([0x28, 0x29]));
export const firstKind: TokenKind = tokens[0].kind;
// Large texts: the same tokens as arrays, the kinds by number.
export const arrays: TokenArrays = lspcolor.tokenArrays(new Uint8Array([0x28, 0x29]), lineSettings);
export const lastEnd: number = arrays.ends[arrays.ends.length - 1];
export const kindNames: TokenKind[] = Array.from(arrays.kinds, (kind) => lspcolor.tokenKinds[kind]);

// The status names each failure; one the package cannot give is refused.
export function why(error: unknown): string {
  const status: Status = (error as ConversionError).status;
  switch (status) {
    case 1: return 'out of memory';
    case 2: return 'an option it cannot use';
    case 3: return 'a result too large';
    case 4: return 'broken UTF-16';
    default: {
      const none: never = status;
      return none;
    }
  }
}

// @ts-expect-error a string gives a string, not bytes
export const notBytes: Uint8Array = lspcolor.lines('(princ)');
// @ts-expect-error a Source may be either
export const notString: string = highlight('(princ)');
// @ts-expect-error keywords are 'exact' or 'any-case'
lspcolor.lines('(princ)', { keywords: 'ANY' });
// @ts-expect-error markup is 'font' or 'class'
lspcolor.lines('(princ)', { markup: 'classes' });
// @ts-expect-error a palette is one of four
lspcolor.lines('(princ)', { markup: 'class', palette: 'sepia' });
// @ts-expect-error line numbers are 'off' or 'on', not a boolean
lspcolor.lines('(princ)', { markup: 'class', lineNumbers: true });
// @ts-expect-error an id prefix is a string
lspcolor.lines('(princ)', { markup: 'class', lineNumbers: 'on', idPrefix: 2 });
// @ts-expect-error lines take no page settings
lspcolor.lines('(princ)', { name: 'demo.lsp' });
// @ts-expect-error an option that is no setting
lspcolor.page('(princ)', { charSet: 'auto' });
// @ts-expect-error a charset is a string
lspcolor.lines('(princ)', { charset: true });
// @ts-expect-error a token's kind is one of the names
export const noSuchKind: TokenKind = 'bracket';
// @ts-expect-error tokens take no page settings
lspcolor.tokens('(princ)', { name: 'demo.lsp' });
// @ts-expect-error a page's options, held as such, are no options of the lines
lspcolor.lines('(princ)', settings);
// @ts-expect-error nor of the tokens' arrays
lspcolor.tokenArrays('(princ)', classSettings);
// @ts-expect-error the kinds are numbers
export const kindByName: TokenKind = arrays.kinds[0];
// @ts-expect-error no status 5
export const noSuchStatus: Status = 5;
// @ts-expect-error the source is text or bytes
lspcolor.page(42);
