#pragma once
// An ordered list of byte strings: no sorting, duplicates allowed. The lines
// are kept end to end in one block, with the end of each in a second, so a
// list of a million lines costs two blocks rather than a million strings.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

// A list's text as read from the file.
using TTextBuffer = std::vector<char>;

class TStringList {
public:
  class const_iterator {
  public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const TStringList* list, std::size_t index) : FList(list), FIndex(index) {}
    std::string_view operator*() const { return (*FList)[FIndex]; }
    const_iterator& operator++() { ++FIndex; return *this; }
    const_iterator operator++(int) { const_iterator old = *this; ++FIndex; return old; }
    bool operator==(const const_iterator&) const = default;

  private:
    const TStringList* FList = nullptr;
    std::size_t FIndex = 0;
  };

  TStringList() = default;
  TStringList(std::initializer_list<std::string_view> lines); // for the tests

  std::size_t Count() const noexcept { return FEnds.size(); }
  bool Empty() const noexcept { return FEnds.empty(); }
  std::string_view operator[](std::size_t index) const;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, Count()}; }

  void Add(std::string_view line);
  void Clear() noexcept;
  // Replaces the list with the lines of list text: a line ends at CR, LF or a
  // zero byte; after it one CR and then one LF are skipped; a zero byte ends
  // the text. The text's own buffer becomes the list's.
  void SetText(TTextBuffer text);
  void SetText(std::string_view text) { SetText(TTextBuffer(text.begin(), text.end())); }

  friend bool operator==(const TStringList&, const TStringList&) = default; // for the tests

private:
  TTextBuffer FText;              // the lines end to end, nothing between
  std::vector<std::size_t> FEnds; // where each line ends in FText
};
