// The Prism language definition (ES module source). Prism takes the
// tokens in the order they are listed, each over the whole text; the
// greedy ones (comments, strings, the name after "defun") may take text
// an earlier one took, so the one that starts first wins, as in the
// reading. Atoms are matched only whole (a symbol ends at a delimiter).
import { builtinAlternation, escape, gap, integer, lineComment, prefixedSymbol, real, symbolBody, symbolEnd,
  symbolStart } from './rules.mjs';

/// The grammar as JavaScript source: an object literal of regular expressions.
export function prismGrammarSource(names, prefixes) {
  const whole = (body) => `/${symbolStart}(?:${body})${symbolEnd}/`;
  const entries = [
    ['block-comment', `{ pattern: /;\\|[\\s\\S]*?(?:\\|;|$)/, greedy: true, alias: 'comment' }`],
    ['comment', `{ pattern: /${lineComment}/, greedy: true }`],
    ['string', `{ pattern: /"(?:[^"\\\\]|\\\\[\\s\\S])*"?/, greedy: true, inside: { escape: { pattern: /${escape}/, alias: 'char' } } }`],
    ['definition', `{ pattern: /(?<=\\(${gap}*defun(?:-q)?${gap}+)(?!${real}${symbolEnd}|${integer}${symbolEnd})${symbolBody}/i, greedy: true, alias: 'function' }`],
    ['punctuation', '/[()]/'],
    ['number', whole(integer)],
    ['real', `{ pattern: ${whole(real)}, alias: 'number' }`],
    ['constant', `{ pattern: ${whole('t|nil')}i, alias: 'boolean' }`],
    ['operator', `[/'/, ${whole('\\.')}]`],
    ['builtin', `[${whole(builtinAlternation(names))}i, /${symbolStart}${prefixedSymbol(prefixes)}/i]`],
    ['symbol', `{ pattern: /${symbolBody}/, alias: 'variable' }`],
  ];
  return `{\n${entries.map(([name, value]) => `  '${name}': ${value},`).join('\n')}\n}`;
}

export function makePrismModule(names, prefixes) {
  return `// AutoLISP for Prism, made by lspcolor's grammars/generate.mjs from the
// autolisp reading's built-in list: do not edit.
//   import Prism from 'prismjs';
//   import { register } from './autolisp.prism.mjs';
//   register(Prism);  // Prism.languages.autolisp, also known as lsp
//   Prism.highlight(text, Prism.languages.autolisp, 'autolisp');
export const autolisp = ${prismGrammarSource(names, prefixes)};

export function register(Prism) {
  Prism.languages.autolisp = autolisp;
  Prism.languages.lsp = autolisp;
  return autolisp;
}
export default register;
`;
}
