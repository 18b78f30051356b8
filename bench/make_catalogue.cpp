// make_catalogue N FILE: writes a book list file of N made-up books, the same file for the same N.

#include "CatalogueMaker.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s N FILE\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const unsigned long long n = std::strtoull(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "N must be a number of books\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    bool ok = true;
    makeCatalogue(n, [&](const std::string& chunk) {
        ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), out) == chunk.size();
    });
    if (std::fclose(out) != 0 || !ok) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
