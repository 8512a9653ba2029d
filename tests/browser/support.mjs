// What both browser suites need: Chromium, playwright-core, and the way to
// start one without reaching the network.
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

/// The Chromium to drive: CHROMIUM, or chromium / chromium-browser on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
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

/// Starts headless Chromium with nothing in the background that would
/// reach for the network.
export function launchChromium(playwright, executablePath) {
  return playwright.chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

/// Chromium, playwright-core and why the suite must be skipped (false when
/// it can run): the first of the browser, playwright-core, `program`, and
/// the `more` checks ([present, reason] pairs) that is missing.
export async function browserSetup(program, more = []) {
  const chromiumPath = findChromium();
  const playwright = await loadPlaywright();
  const checks = [
    [chromiumPath, 'no Chromium on PATH and CHROMIUM not set'],
    [playwright, 'playwright-core not installed: run npm ci in tests/browser'],
    ...more,
    [existsSync(program), `no program at ${program}: build it first`],
  ];
  const missing = checks.find(([present]) => !present);
  return { chromiumPath, playwright, skipReason: missing ? missing[1] : false };
}
