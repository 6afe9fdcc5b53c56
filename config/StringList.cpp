/*
 * Keeps lines as slices of one text block, each starting where the previous one ends. Parsing
 * reuses the incoming buffer and replaces the list only at the end, so a failed allocation leaves
 * the old lines intact.
 */
#include "config/StringList.h"

#include <algorithm>
#include <cstring>

TStringList::TStringList(std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines)
    Add(line);
}

std::string_view TStringList::operator[](std::size_t index) const {
  const std::size_t start = index == 0 ? 0 : FEnds[index - 1];
  return std::string_view(FText.data() + start, FEnds[index] - start);
}

void TStringList::Add(std::string_view line) {
  FText.insert(FText.end(), line.begin(), line.end());
  FEnds.push_back(FText.size());
}

void TStringList::Clear() noexcept {
  FText.clear();
  FEnds.clear();
}

void TStringList::SetText(TTextBuffer text) {
  // strcspn below stops at the zero byte that ends the used text.
  const auto* zero = text.empty() ? nullptr
                                  : static_cast<const char*>(std::memchr(text.data(), '\0', text.size()));
  const std::size_t size = zero ? static_cast<std::size_t>(zero - text.data()) : text.size();
  if (zero == nullptr)
    text.push_back('\0');
  std::vector<std::size_t> ends;

  // The lines move down over the breaks between them, in place.
  char* const data = text.data();
  std::size_t read = 0;
  std::size_t write = 0;
  // The write position never passes the read position, so no unread text is overwritten. "a", CR
  // LF, CR LF, "b" becomes "ab" with ends 1, 1, 2: the middle line is empty. A break at the very
  // end adds no further line.
  while (read < size) {
    const std::size_t start = read;
    read += std::strcspn(data + read, "\r\n");
    if (write != start)
      std::memmove(data + write, data + start, read - start);
    write += read - start;
    ends.push_back(write);
    if (read < size && data[read] == '\r')
      ++read;
    if (read < size && data[read] == '\n')
      ++read;
  }
  text.resize(write);
  FText = std::move(text);
  FEnds = std::move(ends);
}
