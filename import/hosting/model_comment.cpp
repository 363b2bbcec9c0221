/*
 * Builds the comment one line per entry, passing each name through OneLine so that only the '\n'
 * added here can break a line.
 */
#include "import/hosting/model_comment.h"

namespace {

std::string OneLine(std::string text) {
    for (char& c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
        // count as below 0x20 and be blanked.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    return text;
}

} // namespace

std::string ModelComment(const std::string& inputPath, const std::vector<ClipFrames>& clips) {
    const std::size_t slash = inputPath.find_last_of('/');
    std::string comment = "Source: " + OneLine(slash == std::string::npos ? inputPath : inputPath.substr(slash + 1));
    for (const ClipFrames& clip : clips)
        comment += "\nclip " + OneLine(clip.label) + ": frames " + std::to_string(clip.firstFrame) + "-" +
                   std::to_string(clip.lastFrame);
    return comment;
}
