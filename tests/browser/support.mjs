// What both browser suites need: Chromium, playwright-core, and the way to
// start one without reaching the network.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';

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
