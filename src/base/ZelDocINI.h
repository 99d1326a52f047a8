// The INI document: the in-memory form and file format of every settings file.
// An ordered list of named sections (names may repeat), each an ordered list of
// key/value pairs (keys may repeat), with the comment lines of a loaded text kept in place.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TDocINIPair {
    std::string Key;
    std::string Value;  // stored (escaped) form
};

struct TDocINISection {
    std::string Name;
    std::vector<TDocINIPair> Pairs;
};

class TDocINI {
public:
    using TKeyValuePairs = std::vector<std::pair<std::string, std::string>>;

    TDocINI() = default;
    explicit TDocINI(const std::string& FileName) { LoadFromFile(FileName); }  // CreateFromFile
    virtual ~TDocINI() = default;

    std::vector<TDocINISection> Sections;
    bool KeepComments = true;
    // Comment lines by position: row 0 cell 0 before the first section; row i+1 cell 0 after
    // the header of section i, cell p+1 after its pair p. Lines of one cell joined with CR LF.
    std::vector<std::vector<std::string>> CommentStore;
    char CommentChar = '#';

    void AddSection(const std::string& Name, bool ForceNew = false);
    bool SectionExists(const std::string& Name) const { return IndexOfSection(Name) >= 0; }
    int32_t IndexOfSection(const std::string& Name) const;
    int32_t IndexOfKey(const std::string& Section, const std::string& Key) const;

    void WriteString(const std::string& Section, const std::string& Key, const std::string& Value);
    void WriteBool(const std::string& Section, const std::string& Key, bool Value);
    void WriteInteger(const std::string& Section, const std::string& Key, int32_t Value);
    void WriteStrArray2D(const std::string& Section, const std::string& Key,
                         const std::vector<std::vector<std::string>>& Table);
    // The section's pairs become exactly Pairs (keys and values taken as stored).
    int32_t WriteKeyValueSection(const std::string& Section, const TKeyValuePairs& Pairs, bool ForceNew);

    std::string ReadString(const std::string& Section, const std::string& Key,
                           const std::string& Default) const;
    bool TryReadString(const std::string& Section, const std::string& Key, std::string& Value) const;
    bool ReadBool(const std::string& Section, const std::string& Key, bool Default) const;
    bool TryReadBool(const std::string& Section, const std::string& Key, bool& Value) const;
    bool TryReadInteger(const std::string& Section, const std::string& Key, int32_t& Value) const;
    std::vector<std::vector<std::string>> ReadStrArray2D(const std::string& Section,
                                                         const std::string& Key) const;
    bool TryReadStrArray2D(const std::string& Section, const std::string& Key,
                           std::vector<std::vector<std::string>>& Table) const;

    bool DeleteKey(const std::string& Section, const std::string& Key);
    bool DeleteKeysStartingWith(const std::string& Section, const std::string& Prefix);

    std::string GetText() const;
    // Writes the document atomically as UTF-8 without BOM. False when the file could not be
    // written; an old file is then left as it was.
    bool SaveToFile(const std::string& FileName) const;
    bool LoadFromText(const std::string& Text);
    bool LoadFromFile(const std::string& FileName);

    // The stored form of a value, and the value of a stored form.
    static std::string EscapeValue(const std::string& Value);
    static std::string UnescapeValue(const std::string& Stored);

private:
    const TDocINIPair* FindPair(const std::string& Section, const std::string& Key) const;
};
