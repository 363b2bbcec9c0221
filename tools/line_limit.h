// Every line the program prints fits a terminal's and a log's view: a line
// longer than kMaxPrintedLine characters is cut, a quoted name or text in
// it first (a file may quote 40,000 characters of itself in a refusal).
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>

const std::size_t kMaxPrintedLine = 300;

// line (without its line break) cut to at most kMaxPrintedLine bytes: the
// longest text between single or double quotes loses its end to "...", then,
// if that is not enough, the line itself. Never cuts a UTF-8 character.
std::string FittedLine(const std::string& line);

// A stream buffer that passes whole lines on to target, each fitted. The
// rest of a last line without a break goes on at Flush or destruction.
class LineLimit : public std::streambuf {
public:
    explicit LineLimit(std::ostream& target) : target(target) {}
    ~LineLimit() override { Flush(); }
    LineLimit(const LineLimit&) = delete;
    LineLimit& operator=(const LineLimit&) = delete;
    void Flush();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    std::ostream& target;
    std::string pending;
};
