// What both browser suites need: Chromium, playwright-core, and the way to
// start one without reaching the network.
import { spawnSync } from 'node:child_process';

/// The Chromium to drive: CHROMIUM, or chromium / chromium-browser on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', 'command -v "$1"', 'sh', name], { encoding: 'utf8' });
    if (found.status === 0) return found.stdout.trim();
  }
  return null;
}

/// playwright-core, or null when `npm ci` has not been run here.
export async function loadPlaywright() {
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
