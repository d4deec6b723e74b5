/* verquery FILE QUERY...: reads FILE's version block with GetFileVersionInfoA
   and prints, per query, one line "QUERY<TAB>HEX" with the bytes VerQueryValueA
   gives (strings up to their NUL), or "QUERY<TAB>-" when it finds nothing.
   The query "#block" prints the block itself (its root node's length). In a
   query, %XX stands for the byte XX, so that non-ASCII bytes pass the shell
   and wine's argument conversion unchanged. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static void decode(const char* in, char* out) {
  while (*in) {
    unsigned byte;
    if (in[0] == '%' && sscanf(in + 1, "%2x", &byte) == 1) {
      *out++ = (char)byte;
      in += 3;
    } else {
      *out++ = *in++;
    }
  }
  *out = 0;
}

static void print_hex(const unsigned char* p, unsigned n) {
  for (unsigned i = 0; i < n; ++i) printf("%02x", p[i]);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: verquery FILE QUERY...\n");
    return 2;
  }
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(argv[1], &handle);
  unsigned char* block = size ? malloc(size) : NULL;
  BOOL have = block && GetFileVersionInfoA(argv[1], 0, size, block);
  for (int i = 2; i < argc; ++i) {
    printf("%s\t", argv[i]);
    char query[1024];
    if (strlen(argv[i]) >= sizeof query) return 2;
    decode(argv[i], query);
    void* value = NULL;
    UINT length = 0;
    if (!have) {
      printf("-");
    } else if (strcmp(query, "#block") == 0) {
      print_hex(block, block[0] | block[1] << 8);
    } else if (!VerQueryValueA(block, query, &value, &length)) {
      printf("-");
    } else if (strncmp(query, "\\VarFileInfo", 12) == 0 || strcmp(query, "\\") == 0) {
      print_hex(value, length);
    } else {
      const unsigned char* text = value;
      unsigned n = 0;
      while (n < length && text[n] != 0) ++n;
      print_hex(text, n);
    }
    printf("\n");
  }
  free(block);
  return 0;
}
