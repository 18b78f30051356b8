#pragma once

#include <functional>
#include <string>

// A made-up catalogue of n books in the list file's form, the same for the same n: titles of 5 to 80
// characters, authors "Last, First" from a pool of about n/20 names, six media, half read, gists of
// 0 to 300 characters, some text outside ASCII. The text arrives in chunks of whole lines.
void makeCatalogue(unsigned long long n, const std::function<void(const std::string&)>& sink);
std::string makeCatalogueText(unsigned long long n);
