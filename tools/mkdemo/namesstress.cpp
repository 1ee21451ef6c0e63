/*
 * Builds a large synthetic place-name file from a seeded random stream. The feature class of each
 * record is drawn by weight from kClasses. Its name is drawn from the gazetteer's town names and
 * words, the surname and word lists, and the class's generic words. Each record is then placed
 * near a random town, or anywhere in a fixed box when there are no towns. All draws come from one
 * Random in a fixed order, so the same seed and towns give the same records, and adding, removing
 * or reordering any draw changes every later record.
 */
#include "tools/mkdemo/namesstress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "tools/mkdemo/terrain.h"

namespace mkdemo {

namespace {

// A class whose generics string is empty is treated as a town class by MakeStressPlaceNames.
struct FeatureClass {
  const char* type;      // the record's Type field
  int weight;            // share per thousand, after a national gazetteer's counts
  const char* generics;  // the word after the name, '|'-separated; "" for towns
  bool leading;          // the generic may stand first ("Lake Mary", "Mount Ida")
};

// Streams, towns, churches, schools and cemeteries make up half of all names.
constexpr FeatureClass kClasses[] = {
    {"stream", 160, "Creek|Creek|Creek|Branch|Run|Brook|Fork|River|Bayou|Slough", false},
    {"ppl", 110, "", false},
    {"church", 90, "Church|Baptist Church|Methodist Church|Church of Christ|Chapel", false},
    {"school", 90, "School|Elementary School|High School|Middle School|Academy", false},
    {"cemetery", 80, "Cemetery|Cemetery|Memorial Gardens", false},
    {"locale", 70, "Crossroads|Station|Landing|Corner|Junction|Mill", false},
    {"summit", 60, "Mountain|Hill|Peak|Knob|Butte|Bald|Dome", true},
    {"valley", 50, "Hollow|Canyon|Valley|Draw|Gulch|Cove", false},
    {"reservoir", 40, "Reservoir|Tank|Lake", false},
    {"dam", 35, "Dam|Lake Dam|Reservoir Dam", false},
    {"lake", 35, "Lake|Pond|Lakes", true},
    {"park", 35, "Park|City Park|State Park|Recreation Area", false},
    {"building", 30, "Post Office|Hospital|Library|Fire Station|Hall", false},
    {"spring", 20, "Spring|Springs", false},
    {"mine", 20, "Mine|Quarry|Pit|Shaft", false},
    {"bridge", 15, "Bridge|Crossing|Ford", false},
    {"ridge", 15, "Ridge|Ridge|Bench|Mesa", false},
    {"flat", 12, "Flat|Flats|Prairie|Meadow", false},
    {"gap", 10, "Gap|Pass|Saddle", false},
    {"island", 10, "Island|Islands|Bar", false},
    {"bay", 8, "Bay|Cove|Harbor", false},
    {"canal", 8, "Canal|Ditch|Drain", false},
    {"airport", 7, "Airport|Airfield|Heliport", false},
    {"well", 7, "Well|Windmill", false},
    {"trail", 5, "Trail|Trailhead", false},
};

const char* kWords[] = {
    "Bear",   "Pine",    "Cedar",  "Oak",      "Mill",       "Spring",  "Rock",   "Black",      "White",  "Red",
    "Beaver", "Deer",    "Elk",    "Turkey",   "Buck",       "Wolf",    "Fox",    "Panther",    "Eagle",  "Hawk",
    "Walnut", "Hickory", "Poplar", "Willow",   "Aspen",      "Maple",   "Laurel", "Sugar",      "Dry",    "Long",
    "Round",  "Flat",    "Stony",  "Sandy",    "Muddy",      "Clear",   "Cold",   "Hot",        "Indian", "Lost",
    "Hidden", "Twin",    "Lone",   "Rocky",    "Cottonwood", "Sulphur", "Salt",   "Copper",     "Iron",   "Gold",
    "Silver", "Big",     "Little", "Middle",   "Horse",      "Mule",    "Cow",    "Goose",      "Duck",   "Crane",
    "Union",  "Liberty", "Hope",   "Pleasant", "Grand",      "Green",   "Blue",   "Mount Zion", "Bethel", "Shiloh",
};
const char* kSurnames[] = {
    "Smith",    "Johnson",  "Williams",   "Brown",    "Jones",   "Miller",   "Davis",      "Wilson", "Anderson",
    "Taylor",   "Thomas",   "Moore",      "Martin",   "Jackson", "Thompson", "White",      "Harris", "Clark",
    "Lewis",    "Robinson", "Walker",     "Young",    "Allen",   "King",     "Wright",     "Scott",  "Hill",
    "Green",    "Adams",    "Baker",      "Nelson",   "Carter",  "Mitchell", "Roberts",    "Turner", "Phillips",
    "Campbell", "Parker",   "Evans",      "Edwards",  "Collins", "Stewart",  "Morris",     "Murphy", "Cook",
    "Rogers",   "Morgan",   "Cooper",     "Peterson", "Reed",    "Bailey",   "Bell",       "Kelly",  "Howard",
    "Ward",     "Cox",      "Richardson", "Wood",     "Watson",  "Brooks",   "Bennett",    "Gray",   "James",
    "Hughes",   "Price",    "Sanders",    "Myers",    "Long",    "Ross",     "Foster",     "O'Neal", "McDonald",
    "St. John", "De Witt",  "Van Buren",  "La Salle", "MacLeod", "D'Arcy",   "Fitzgerald", "Boone",
};
const char* kQualifiers[] = {"North", "South", "East", "West",   "Upper",  "Lower",
                             "Old",   "New",   "Big",  "Little", "Middle", "Saint"};

// A fast, seeded stream of numbers (SplitMix64).
class Random {
 public:
  // The seed is only the starting counter; Next mixes the counter and then steps it by one.
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() { return Mix(state_++); }
  // `n` must be nonzero, since the modulus by zero is undefined.
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
  // The top 53 bits scaled by 2^-53 give a value in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t state_;
};

// The words of the towns' names (each once), the first part of the stress names.
std::vector<std::string> TownWords(const Gazetteer& g) {
  std::vector<std::string> words;
  for (const auto& t : g.towns) {
    size_t start = 0;
    while (start < t.name.size()) {
      size_t end = t.name.find(' ', start);
      if (end == std::string::npos) end = t.name.size();
      // Words shorter than 3 characters are dropped, and so are the empty pieces that doubled
      // spaces produce.
      if (end - start >= 3) words.push_back(t.name.substr(start, end - start));
      start = end + 1;
    }
  }
  std::sort(words.begin(), words.end());
  // The sort followed by unique removes repeated words, so a word shared by many towns is drawn no
  // more often than a rare one.
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

}  // namespace

std::vector<maplib::PlaceNameRecord> MakeStressPlaceNames(const Gazetteer& gazetteer, size_t count, uint64_t seed) {
  Random random(Mix(seed ^ 0x4E414D45));
  const std::vector<std::string> townWords = TownWords(gazetteer);
  // Cumulative weights of the feature classes.
  std::vector<int> upTo;
  int total = 0;
  // The running totals end at 1022. For example, upTo starts 160, 270, 360.
  for (const auto& c : kClasses) upTo.push_back(total += c.weight);
  // Each class's generics split once.
  std::vector<std::vector<std::string>> generics;
  for (const auto& c : kClasses) {
    std::vector<std::string> g;
    std::string_view all = c.generics;
    // An empty generics string yields no entries, and that empty list is what marks the town class
    // below. Otherwise find returns npos after the last '|', min turns that into the string's end,
    // and p then passes the size, which ends the loop. Repeats such as "Creek|Creek|Creek" make
    // that word more likely.
    for (size_t p = 0; !all.empty() && p <= all.size();) {
      const size_t e = std::min(all.find('|', p), all.size());
      g.emplace_back(all.substr(p, e - p));
      p = e + 1;
    }
    generics.push_back(std::move(g));
  }

  auto firstPart = [&]() -> std::string {
    // Values 0 to 3 pick a town word, 4 to 6 a surname and 7 to 9 a common word. With no town
    // words, 0 to 3 fall through to a surname, so surnames get 70%.
    const size_t r = random.Below(10);
    if (r < 4 && !townWords.empty()) return townWords[random.Below(townWords.size())];
    if (r < 7) return kSurnames[random.Below(std::size(kSurnames))];
    return kWords[random.Below(std::size(kWords))];
  };

  std::vector<maplib::PlaceNameRecord> records(count);
  for (auto& r : records) {
    const int w = static_cast<int>(random.Below(static_cast<size_t>(total)));
    // upper_bound finds the first total above w. With w in [0, 1022), w from 0 to 159 gives class
    // 0 and w = 160 gives class 1, so each class's chance is its weight out of 1022.
    const size_t k = static_cast<size_t>(std::upper_bound(upTo.begin(), upTo.end(), w) - upTo.begin());
    const FeatureClass& c = kClasses[k];
    // Near a real town (within about 20 miles), else anywhere in the conterminous states.
    const Gazetteer::Town* town =
        gazetteer.towns.empty() ? nullptr : &gazetteer.towns[random.Below(gazetteer.towns.size())];
    // The town is drawn for every record, whatever its class, so all records use the same number
    // of draws up to this point.
    if (generics[k].empty()) {
      // A town: mostly the real name, else a qualified or made-up one.
      const size_t form = random.Below(4);
      // Form 0 or 1 keeps the real name, form 2 puts a qualifier before it, and form 3 makes a
      // name ending in "ville" or " City". With no town, every form becomes the made-up one.
      r.Name = town && form < 2   ? town->name
               : town && form < 3 ? std::string(kQualifiers[random.Below(std::size(kQualifiers))]) + " " + town->name
                                  : firstPart() + (random.Below(2) ? "ville" : " City");
    } else {
      const std::string& generic = generics[k][random.Below(generics[k].size())];
      std::string name = firstPart();
      // About one name in eight gets a qualifier in front, as in "Upper Bear Creek".
      if (random.Below(8) == 0) name = std::string(kQualifiers[random.Below(std::size(kQualifiers))]) + " " + name;
      // Classes whose generic may stand first put it first one time in four. In that case
      // "Mountain" and "Peak" become "Mount", as in "Mount Boone".
      if (c.leading && random.Below(4) == 0)
        r.Name = (generic == "Mountain" || generic == "Peak" ? "Mount" : generic) + " " + name;
      else
        r.Name = name + " " + generic;
    }
    r.Type = c.type;
    double lat, lon;
    if (town) {
      // The offsets span ±0.3° of latitude and ±0.4° of longitude around the town.
      lat = town->lat + (random.Unit() - 0.5) * 0.6;
      lon = town->lon + (random.Unit() - 0.5) * 0.8;
      r.County = town->county;
      const std::string& word = town->name;
      // The map name is the town's name cut to at most 30 characters.
      r.TopoMap = word.substr(0, std::min<size_t>(word.size(), 30));
    } else {
      // Latitude falls in [25, 49) and longitude in [-124, -67).
      lat = 25 + random.Unit() * 24;
      lon = -124 + random.Unit() * 57;
      r.County = kSurnames[random.Below(std::size(kSurnames))];
      r.TopoMap =
          std::string(kWords[random.Below(std::size(kWords))]) + " " + kQualifiers[random.Below(4)];  // "Bear North"
    }
    r.LatLon = maplib::PackedLatLonText(lat, lon);
    // Elevations fall from 10 to 9009.
    r.Elevation = std::to_string(random.Below(9000) + 10);
  }
  return records;
}

int WriteStressPlaceNames(const std::filesystem::path& dir, const std::string& dataDir, size_t count, uint64_t seed) {
  const auto t0 = std::chrono::steady_clock::now();
  // The gazetteer is loaded over latitudes 17 to 72 and longitudes -180 to -60. A failed load only
  // warns, and generation goes on.
  const Gazetteer gazetteer = LoadGazetteer(dataDir, GeoBox{17, 72, -180, -60});
  if (!gazetteer.loaded) std::printf("warning: %s; names from the word lists only\n", gazetteer.error.c_str());
  std::error_code ec;
  // A failure to create the directory is not checked here; it shows up as a failed write below,
  // which returns status 1.
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path path = dir / "USNAMES.PNF";
  std::string error;
  if (!maplib::WritePlaceNameFile(path, MakeStressPlaceNames(gazetteer, count, seed), error)) {
    std::fprintf(stderr, "cartavo-mkdemo: %s\n", error.c_str());
    return 1;
  }
  // The time reported covers loading, generating and writing.
  std::printf("%s: %zu place names from %zu towns in %.1f s\n", path.string().c_str(), count, gazetteer.towns.size(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  return 0;
}

}  // namespace mkdemo
