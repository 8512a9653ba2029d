/* Writes the page of FILE to standard output, as `lspcolor FILE` does,
 * through the installed C library; checks the rest of the interface on
 * the way and ends with status 1 when something is off. */
#include <lspcolor.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int fail(const char *what) {
  fprintf(stderr, "convert: %s\n", what);
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s FILE VERSION\n", argv[0]);
    return 2;
  }
  FILE *in = fopen(argv[1], "rb");
  if (in == NULL) return fail("cannot open the file");
  size_t size = 0, room = 1 << 16;
  char *text = malloc(room);
  for (size_t got; text != NULL && (got = fread(text + size, 1, room - size, in)) > 0;) {
    size += got;
    if (size == room) text = realloc(text, room *= 2);
  }
  fclose(in);
  if (text == NULL) return fail("out of memory");

  char *page = NULL, *lines = NULL;
  size_t page_length = 0, lines_length = 0;
  lspcolor_status status = lspcolor_page(text, size, argv[1], strlen(argv[1]), NULL, 0, &page, &page_length);
  if (status != LSPCOLOR_OK) {
    fprintf(stderr, "convert: lspcolor_page gave status %d\n", (int)status);
    return 1;
  }
  if (lspcolor_lines(text, size, &lines, &lines_length) != LSPCOLOR_OK) return fail("lspcolor_lines failed");
  if (page[page_length] != '\0') return fail("the page is not followed by a NUL");
  const char *pre = strstr(page, "<PRE>\n");
  if (pre == NULL || memcmp(pre + 6, lines, lines_length) != 0 || strcmp(pre + 6 + lines_length, "</PRE>\n</BODY>\n</HTML>\n") != 0)
    return fail("the lines are not those of the page");

  char *none = page;
  size_t none_length = 1;
  if (lspcolor_lines(NULL, 5, &none, &none_length) != LSPCOLOR_INVALID_ARGUMENT || none != NULL || none_length != 0)
    return fail("bytes missing were not refused");
  if (lspcolor_page("x", 1, "n", 1, NULL, 0, NULL, &none_length) != LSPCOLOR_INVALID_ARGUMENT)
    return fail("a missing result was not refused");
  if (strcmp(lspcolor_version(), argv[2]) != 0) return fail("wrong version");
  void *block = lspcolor_alloc(0);
  if (block == NULL) return fail("lspcolor_alloc(0) gave nothing");
  lspcolor_free(block);
  lspcolor_free(NULL);

  fwrite(page, 1, page_length, stdout);
  lspcolor_free(page);
  lspcolor_free(lines);
  free(text);
  return 0;
}
