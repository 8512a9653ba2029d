// What the browser suites need: a browser (Chromium, or Firefox where a
// suite is run in it too), playwright-core, and the way to start one
// without reaching the network.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/// Where the suites put their screenshots: LSPCOLOR_SCREENSHOT_DIR (the
/// build folder's screenshots/ under CTest; docs/ for the docs_pictures
/// target), else a folder of their own under the system's temporary one.
/// Never the source tree unless asked.
export function screenshotPath(name) {
  const folder = process.env.LSPCOLOR_SCREENSHOT_DIR ?? join(tmpdir(), 'lspcolor-screenshots');
  mkdirSync(folder, { recursive: true });
  return join(folder, name);
}

// Each browser a suite can drive: its name in messages, the variable that
// names its executable, the commands it goes by, the Debian package.
const browsers = {
  chromium: { label: 'Chromium', variable: 'CHROMIUM', commands: ['chromium', 'chromium-browser'], package: 'chromium' },
  firefox: { label: 'Firefox', variable: 'FIREFOX', commands: ['firefox-esr', 'firefox'], package: 'firefox-esr' },
};

function findExecutable({ variable, commands }) {
  if (process.env[variable]) return process.env[variable];
  for (const name of commands) {
    const found = spawnSync('sh', ['-c', 'command -v "$1"', 'sh', name], { encoding: 'utf8' });
    if (found.status === 0) return found.stdout.trim();
  }
  return null;
}

/// playwright-core, or null when `npm ci` has not been run here.
async function loadPlaywright() {
  try {
    return await import('playwright-core');
  } catch {
    return null;
  }
}

/// Starts `browser` ('chromium' or 'firefox') headless. Chromium with
/// nothing in the background that would reach for the network; Firefox as
/// Debian ships it, through WebDriver BiDi (playwright's moz-firefox
/// channel), not a patched build. `colorScheme` ('light' or 'dark') is the
/// scheme Firefox's pages see, which BiDi can't set per page (Chromium's
/// pages take theirs from page.emulateMedia).
export function launchBrowser(playwright, browser, executablePath, { colorScheme } = {}) {
  if (browser === 'firefox') {
    const firefoxUserPrefs = colorScheme
      ? { 'layout.css.prefers-color-scheme.content-override': colorScheme === 'dark' ? 0 : 1 }
      : undefined;
    return playwright.firefox.launch({ channel: 'moz-firefox', executablePath, firefoxUserPrefs });
  }
  return playwright.chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

/// The browser's name in messages ('Chromium', 'Firefox').
export const browserLabel = (browser) => browsers[browser].label;

/// The browser's executable, playwright-core and why the suite must be
/// skipped (false when it can run): the first of the browser,
/// playwright-core, `program`, and the `more` checks ([present, reason]
/// pairs) that is missing.
export async function browserSetup(program, more = [], browser = 'chromium') {
  const wanted = browsers[browser];
  if (!wanted) throw new Error(`no browser called '${browser}': ${Object.keys(browsers).join(' or ')}`);
  const browserPath = findExecutable(wanted);
  const playwright = await loadPlaywright();
  const checks = [
    [browserPath, `no ${wanted.label} on PATH and ${wanted.variable} not set (apt-get install ${wanted.package})`],
    [playwright, 'playwright-core not installed: run npm ci in tests/browser'],
    ...more,
    [existsSync(program), `no program at ${program}: build it first`],
  ];
  const missing = checks.find(([present]) => !present);
  return { browserPath, playwright, skipReason: missing ? missing[1] : false };
}
