// The command's environment for settings as the module and the package
// take them ({ charset: 'auto', keywords: 'any-case' }): a setting is the
// variable LSPCOLOR_ and its name in capitals, each word break of the name
// a "_" (lineNumbers: LSPCOLOR_LINE_NUMBERS), as the command reads it (the
// settings table's test holds the two names to that).
/// The environment for `options` on top of `base`, with the trace off.
/// Every other LSPCOLOR_ variable of `base` is left out, so that one set
/// where the suite runs can't reach the command.
export function commandEnvironment(options = {}, base = {}) {
  const env = Object.fromEntries(Object.entries(base).filter(([key]) => !key.startsWith('LSPCOLOR_')));
  for (const [name, value] of Object.entries(options)) {
    if (value !== undefined) env[`LSPCOLOR_${name.replace(/[A-Z]/g, '_$&').toUpperCase()}`] = value;
  }
  return { ...env, LSPCOLOR_TRACE: 'off' };
}
