// The fixed character sets and word lists the sampler counts with.
#pragma once

#include <array>
#include <string_view>

namespace verbomat {

constexpr std::string_view sentenceTerminators = "!-.:;?";
constexpr std::string_view interestMarks = "\"?!";
constexpr std::string_view vowels = "AEIOUYaeiouy";
// Removed from the last word of a sentence before it is looked up.
constexpr std::string_view finalMarks = ".?!:;";

constexpr std::array<std::string_view, 47> personalWordTable{
    "i",      "me",         "you",      "he",       "she",     "we",        "us",     "her",    "father", "mother",
    "sister", "brother",    "son",      "daughter", "my",      "aunt",      "uncle",  "cousin", "wife",   "husband",
    "lover",  "mate",       "mine",     "yours",    "his",     "hers",      "theirs", "their",  "ours",   "your",
    "son's",  "daughter's", "mother's", "father's", "wife's",  "husband's", "they",   "folks",  "man",    "woman",
    "friend", "enemy",      "friends",  "friend's", "enemies", "I'm",       "you're"};

// "never" stands twice, so each "never" counts as two negative words.
constexpr std::array<std::string_view, 20> negativeWordTable{
    "no",  "not",     "isn't", "don't",     "can't", "cannot",  "wouldn't", "mustn't", "never",  "none",
    "nor", "doesn't", "won't", "shouldn't", "never", "nothing", "naught",   "zilch",   "didn't", "couldn't"};

}  // namespace verbomat
