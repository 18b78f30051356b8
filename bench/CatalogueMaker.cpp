#include "CatalogueMaker.h"

#include <cstdint>
#include <vector>

namespace {

// splitmix64: small, fast and the same everywhere.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // lo .. hi
    std::size_t between(std::size_t lo, std::size_t hi) { return lo + below(hi - lo + 1); }
    bool percent(unsigned p) { return below(100) < p; }

private:
    std::uint64_t m_state;
};

const std::vector<std::string> words = {
    "the",     "of",       "and",      "a",        "in",      "night",   "house",    "river",     "garden",
    "letters", "winter",   "summer",   "stories",  "history", "light",   "shadow",   "city",      "island",
    "journey", "secret",   "empire",   "memory",   "glass",   "stone",   "silence",  "voices",    "children",
    "kingdom", "road",     "harbour",  "mountain", "forest",  "war",     "peace",    "time",      "sea",
    "salt",    "fire",     "bread",    "wolves",   "birds",   "library", "map",      "clock",     "mirror",
    "orchard", "thunder",  "daughter", "son",      "father",  "mother",  "stranger", "traveller", "painter",
    "keeper",  "last",     "first",    "lost",     "hidden",  "golden",  "broken",   "quiet",     "little",
    "great",   "northern", "southern", "long",     "short",   "new",     "old",      "red",       "blue",
    "green",   "white",    "black",    "under",    "over",    "beyond",  "between",  "without",   "after",
    "before",  "Boston",   "Paris",    "Lisbon",   "Tokyo",   "Cairo",   "Vienna",   "Prague",    "Dublin",
    "Kyoto",   "Oslo",     "1984",     "2001",     "III",     "II",      "vol.",     "&",         "on",
    "to",      "for",      "with",     "from",     "at",      "by",      "tongues"};

// Words outside ASCII, one word in about twelve.
const std::vector<std::string> otherWords = {
    "café",     "naïve", "señor", "über",    "façade", "Zürich", "São",     "Kraków", "Ærø",
    "Ångström", "déjà",  "vu",    "fiancée", "Müller", "Łódź",   "Øresund", "Þórr",   "Ελλάδα",
    "Москва",   "東京",  "物語",  "夏の夜",  "雪国",   "こころ", "서울",    "北京",   "📚",
    "🌙",        "☕",     "✨",     "🐉",       "—",      "…"};

const std::vector<std::string> lastNames = {
    "Smith",    "Brown",    "Jones",     "Miller",     "Davis",      "Wilson",  "Moore",    "Taylor",
    "Anderson", "Thomas",   "Jackson",   "White",      "Harris",     "Martin",  "Thompson", "Garcia",
    "Martínez", "Robinson", "Clark",     "Rodríguez",  "Lewis",      "Lee",     "Walker",   "Hall",
    "Allen",    "Young",    "Hernández", "King",       "Wright",     "López",   "Hill",     "Scott",
    "Green",    "Adams",    "Baker",     "González",   "Nelson",     "Carter",  "Mitchell", "Pérez",
    "Roberts",  "Turner",   "Phillips",  "Campbell",   "Parker",     "Evans",   "Edwards",  "Collins",
    "Stewart",  "Sánchez",  "Morris",    "Rogers",     "Reed",       "Cook",    "Morgan",   "Bell",
    "Murphy",   "Bailey",   "Rivera",    "Cooper",     "Richardson", "Cox",     "Howard",   "Ward",
    "Müller",   "Schröder", "Dvořák",    "Ødegaard",   "Åberg",      "Nuñez",   "Brontë",   "Čapek",
    "Gödel",    "Hilton",   "Tolstoy",   "Dostoevsky", "Austen",     "Dickens", "Woolf",    "Borges",
    "Calvino",  "Eco",      "Mann",      "Kafka",      "夏目",       "村上",    "川端",     "Ishiguro",
    "Murakami", "Achebe",   "Adichie",   "Márquez",    "Llosa",      "Cortázar"};

const std::vector<std::string> firstNames = {
    "Ann",    "John",   "Mary",       "James",     "Linda",  "Robert", "Susan",    "Michael",
    "Karen",  "David",  "Emma",       "Noah",      "Olivia", "Liam",   "Sophia",   "Lucas",
    "Mia",    "Ethan",  "Chloé",      "Zoë",       "Renée",  "José",   "André",    "Søren",
    "Björn",  "Ingrid", "Jürgen",     "François",  "Haruki", "Kazuo",  "Yasunari", "漱石",
    "春樹",   "Chinua", "Chimamanda", "Gabriel",   "Mario",  "Julio",  "Italo",    "Umberto",
    "Thomas", "Franz",  "Virginia",   "Charles",   "Jane",   "Leo",    "Fyodor",   "Jorge Luis",
    "Karel",  "Kurt",   "Emily",      "Charlotte", "Anne",   "Ada",    "Grace"};

const std::vector<std::string> syllables = {"ber", "ton", "mar", "vel", "ka", "ri",   "son",   "dal", "fen",
                                            "gro", "hal", "ist", "jen", "lo", "wick", "ström", "ová", "ez"};

const std::vector<std::string> media = {"Hardcover", "Paperback", "E-book", "Audiobook", "Magazine", "Comic"};

// Characters (code points) in UTF-8 text.
std::size_t characters(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

std::string capitalised(std::string word)
{
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') {
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    }
    return word;
}

// Words until the text has at least lo characters, never more than hi.
std::string phrase(Random& random, std::size_t lo, std::size_t hi, bool capitals)
{
    const std::size_t target = random.between(lo, hi);
    std::string text;
    std::size_t length = 0;
    while (length < target) {
        std::string word = random.percent(8) ? otherWords[random.below(otherWords.size())]
                                             : words[random.below(words.size())];
        if (capitals || text.empty()) {
            word = capitalised(word);
        }
        const std::size_t add = characters(word) + (text.empty() ? 0 : 1);
        if (length + add > hi) {
            if (length >= lo) {
                break;
            }
            // Fill up with letters so that the text reaches its least length.
            while (length < lo) {
                text += static_cast<char>('a' + random.below(26));
                ++length;
            }
            break;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += word;
        length += add;
    }
    return text;
}

std::vector<std::string> authorPool(Random& random, std::size_t size)
{
    std::vector<std::string> pool;
    pool.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        std::string last = lastNames[random.below(lastNames.size())];
        // Made-up surnames widen the pool beyond the list above.
        if (random.percent(60)) {
            last = capitalised(syllables[random.below(syllables.size())] +
                               syllables[random.below(syllables.size())] +
                               syllables[random.below(syllables.size())]);
        }
        std::string first = firstNames[random.below(firstNames.size())];
        if (random.percent(30)) {
            first += ' ';
            first += static_cast<char>('A' + random.below(26));
            first += '.';
        }
        std::string name = last + ", " + first;
        if (random.percent(5)) {
            name += " and " + firstNames[random.below(firstNames.size())] + ' ' +
                    lastNames[random.below(lastNames.size())];
        }
        pool.push_back(std::move(name));
    }
    return pool;
}

} // namespace

void makeCatalogue(unsigned long long n, const std::function<void(const std::string&)>& sink)
{
    Random random(0x51BE1E5EEDULL);
    const std::vector<std::string> authors = authorPool(random, n / 20 > 0 ? n / 20 : 1);

    std::string buffer;
    buffer.reserve((1 << 20) + 1024);
    for (unsigned long long i = 0; i < n; ++i) {
        buffer += phrase(random, 5, 80, random.percent(70));
        buffer += '\t';
        buffer += authors[random.below(authors.size())];
        buffer += '\t';
        buffer += media[random.below(media.size())];
        buffer += '\t';
        buffer += random.percent(50) ? '1' : '0';
        buffer += '\t';
        if (!random.percent(15)) {
            buffer += phrase(random, 1, 300, false);
        }
        buffer += '\n';
        if (buffer.size() >= (1 << 20)) {
            sink(buffer);
            buffer.clear();
        }
    }
    if (!buffer.empty()) {
        sink(buffer);
    }
}

std::string makeCatalogueText(unsigned long long n)
{
    std::string text;
    makeCatalogue(n, [&](const std::string& chunk) { text += chunk; });
    return text;
}
