// Text written by one thread and read by another, as a stream buffer: what a command running on a thread of its own
// prints, read by the test.
#pragma once

#include <mutex>
#include <streambuf>
#include <string>

/// Text written by the server's thread and read by the test's.
class SharedText : public std::streambuf {
public:
    std::string Text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        std::lock_guard lock(mutex_);
        text_ += static_cast<char>(c);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard lock(mutex_);
        text_.append(s, static_cast<size_t>(n));
        return n;
    }

private:
    std::mutex mutex_;
    std::string text_;
};
