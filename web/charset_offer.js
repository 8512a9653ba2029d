// The offer under a page that does not declare its letters beyond ASCII:
// what they are, and a click that declares them for that file alone. When
// the detector is unsure, each likely set is shown with the first line of
// letters as it reads in that set, so that the person picks the right one.
import { isUnsure, setsToOffer } from './charset_guess.js';

const garbled = 'so a web server may garble them.';

function declareButton(label, fileName, declare) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'declare';
  button.textContent = `Declare ${label}`;
  // Heard out of its entry (a list of buttons), it names its file.
  button.setAttribute('aria-label', `Declare ${label} for ${fileName}`);
  button.addEventListener('click', () => declare(label));
  return button;
}

/// The offer for a text (bytes) with letters beyond ASCII: `ranked` is null
/// for UTF-8, else the sets likelyCharsets gives; `declare(label)` declares
/// one for the file `fileName`.
export function charsetOffer(text, ranked, fileName, declare) {
  const offer = document.createElement('span');
  offer.className = 'offer';
  if (ranked === null) {
    offer.append(`Its letters beyond ASCII are UTF-8, but the page declares no character set, ${garbled}`,
      declareButton('utf-8', fileName, declare));
    return offer;
  }
  const [likeliest] = ranked;
  if (!likeliest) {
    // Nothing the detector knows: as a browser would, windows-1252.
    offer.append(`Its letters beyond ASCII are in an 8-bit code page the page does not declare, ${garbled}`,
      declareButton('windows-1252', fileName, declare));
    return offer;
  }
  const choices = isUnsure(ranked, text) ? setsToOffer(ranked, text) : [];
  if (choices.length < 2) {
    offer.append(`Its letters beyond ASCII are in an 8-bit code page the page does not declare, ${garbled} ` +
      `They are likely ${likeliest.label}, as shown.`, declareButton(likeliest.label, fileName, declare));
    return offer;
  }
  offer.append(`Its letters beyond ASCII are in an 8-bit code page the page does not declare, ${garbled} ` +
    `Shown as ${likeliest.label}, but it may be another: declare the one whose line reads right.`);
  for (const { label, line } of choices) {
    const choice = document.createElement('span');
    choice.className = 'choice';
    const sample = document.createElement('q');
    sample.lang = '';  // the letters of a set, not English
    sample.textContent = line;
    choice.append(declareButton(label, fileName, declare), ' ', sample);
    offer.append(choice);
  }
  return offer;
}
