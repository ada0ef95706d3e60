/*
 * Turns a scored sample into prose and then into report lines. The measure's own composer sets
 * counts and ratings into fixed sentences, commentPieces adds the advice and caps each piece, and
 * breakLines joins and wraps the result. Nothing is put between pieces when they are joined, so
 * the blanks at their edges are the only spacing between words and sentences.
 */
#include "verbomat/engine/comment.hpp"

namespace verbomat {

namespace {

// A piece longer than this is cut: the comment's lines are built from pieces
// of at most this length.
constexpr size_t pieceLength = 85;

std::string number(int value) { return std::to_string(value); }
// Only 1 takes the singular, so a count of 0 reads "0 personal words".
std::string plural(int count, const char* one, const char* many) { return count == 1 ? one : many; }

}  // namespace

std::vector<std::string> readingEaseComment(const SampleCounts& n, const DerivedValues& d, const MeasureScore& m) {
    const std::string rating(m.rating);
    const std::string category(m.category);
    return {"   The selected sample contained " + number(n.sentences) + " sentences and " +
                number(d.adjustedSyllables) + " syllables, ",
            "averaging " + number(d.averageSentenceLength) + " words per sentence.  It is rated " + rating +
                " in an eight ",
            "element range from Very Easy to Ultra Difficult.  It falls into the ",
            "category of material written at the " + category + "."};
}

std::vector<std::string> humanInterestComment(const SampleCounts& n, const DerivedValues&, const MeasureScore& m) {
    const std::string rating(m.rating);
    const std::string category(m.category);
    return {"  The selected sample contained " + number(n.personalWords) + " personal " +
                plural(n.personalWords, "word", "words") + " and ",
            number(n.personalSentences) + " personal " + plural(n.personalSentences, "sentence", "sentences") +
                ".  It is rated " + rating + " in a five ",
            "element range from Dull to Dramatic.  It falls into the category of ",
            "material written at the " + category + "."};
}

std::vector<std::string> negativityComment(const SampleCounts& n, const DerivedValues&, const MeasureScore& m) {
    const std::string rating(m.rating);
    const std::string category(m.category);
    // This piece ends without a blank because the next one begins with it.
    return {"  The selected sample contained " + number(n.negativeWords) + " negative " +
                plural(n.negativeWords, "word", "words") + " and " + number(n.negativeSentences),
            " negative " + plural(n.negativeSentences, "sentence", "sentences") + ".  " + "It is rated " + rating +
                " in a five element ",
            "range from Negative to Affirmative.  It would probably be ",
            "viewed as " + category + " by an average audience.  "};
}

std::vector<std::string> commentPieces(EvaluationKind kind, const Evaluation& evaluation) {
    std::vector<std::string> pieces =
        rowOf(kind).comment(evaluation.counts, evaluation.derived, evaluation.scores[kind]);
    // The advice is drawn from the whole score set, not from this measure's score alone, so the
    // evaluation must be of a complete sample.
    const Advice advice = adviceFor(kind, evaluation.scores);
    for (int16_t i = 0; i < advice.count; ++i) pieces.emplace_back(advice.pieces[static_cast<size_t>(i)]);
    if (pieces.size() < 7) pieces.emplace_back();
    for (std::string& piece : pieces) {
        if (piece.size() > pieceLength) piece.resize(pieceLength);
    }
    return pieces;
}

std::vector<std::string> breakLines(const std::vector<std::string>& pieces, size_t width) {
    std::vector<std::string> lines;
    std::string buffer;
    for (const std::string& piece : pieces) {
        buffer += piece;
        // A line goes out as soon as the buffer holds a full width; the remainder waits for the
        // next piece. The width must be at least 2, or width - 2 below wraps round.
        while (buffer.size() >= width) {
            size_t take = width;
            if (buffer.size() > width) {
                // The blank stays on the line it ends. At width 68 the last index tried is 66: a
                // blank there gives a line of 67 characters, or of 68 when index 67 is blank too,
                // so the second of two spaces does not open the next line. With no blank in reach,
                // the word itself is cut at 68.
                const size_t space = buffer.rfind(' ', width - 2);
                if (space != std::string::npos) {
                    take = space + 1;
                    // Two spaces at the edge: the line takes the second as well.
                    if (space == width - 2 && buffer[width - 1] == ' ') take = width;
                }
            }
            lines.push_back(buffer.substr(0, take));
            buffer.erase(0, take);
        }
    }
    if (!buffer.empty()) lines.push_back(buffer);
    return lines;
}

std::vector<std::string> composeComment(EvaluationKind kind, const Evaluation& evaluation) {
    return breakLines(commentPieces(kind, evaluation), commentWidth);
}

}  // namespace verbomat
