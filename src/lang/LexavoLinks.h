#pragma once
// The web addresses of the maker and of this program, kept in one place.
//
// Link targets are host and path without a scheme, as the markup panel's links
// expect them (the panel completes the address when a link is clicked). The
// macros exist so that the constant texts of the string table can embed an
// address as one literal; code uses the functions below.

#include <cstdint>
#include <string_view>

#define LEXAVO_DOMAIN "lexavo.example"

// Maker's pages (info texts of the framework)
#define LEXAVO_URL_CONTACT "lexavo.example/contact"
#define LEXAVO_URL_CONTACT_DE "lexavo.example/de/contact"
#define LEXAVO_URL_CONTACT_ES "lexavo.example/es/contact"
#define LEXAVO_URL_CONTACT_FR "lexavo.example/fr/contact"
#define LEXAVO_URL_QA_PORTAL "ask.lexavo.example/lexavo"
#define LEXAVO_URL_QA_PORTAL_DE "ask.lexavo.example/de/lexavo"
#define LEXAVO_URL_QA_PORTAL_DOMAIN "ask.lexavo.example"
#define LEXAVO_URL_SUPPORT "lexavo.example/support"
#define LEXAVO_URL_SUPPORT_DE "lexavo.example/de/support"
#define LEXAVO_URL_SUPPORT_ES "lexavo.example/es/support"
#define LEXAVO_URL_SUPPORT_FR "lexavo.example/fr/support"
#define LEXAVO_URL_CUSTOM_SOFTWARE "lexavo.example/custom-software"
#define LEXAVO_URL_CUSTOM_SOFTWARE_DE "lexavo.example/de/custom-software"
#define LEXAVO_URL_CUSTOM_SOFTWARE_ES "lexavo.example/es/custom-software"
#define LEXAVO_URL_CUSTOM_SOFTWARE_FR "lexavo.example/fr/custom-software"
#define LEXAVO_URL_ADAPT_SOFTWARE "lexavo.example/software-adaptation"
#define LEXAVO_URL_ADAPT_SOFTWARE_DE "lexavo.example/de/software-adaptation"
#define LEXAVO_URL_ADAPT_SOFTWARE_ES "lexavo.example/es/software-adaptation"
#define LEXAVO_URL_ADAPT_SOFTWARE_FR "lexavo.example/fr/software-adaptation"
// Shown as plain text in a message, therefore with its scheme.
#define LEXAVO_URL_ZIP_HELP "https://lexavo.example/help/zip-folder"
#define LEXAVO_URL_ZIP_HELP_DE "https://lexavo.example/de/help/zip-folder"

// The program's own pages
#define LEXAVO_URL_PRODUCT_EN "lexavo.example/lexavo"
#define LEXAVO_URL_PRODUCT_DE "lexavo.example/de/lexavo"
#define LEXAVO_URL_PRODUCT_ES "lexavo.example/es/lexavo"
#define LEXAVO_URL_PRODUCT_FR "lexavo.example/fr/lexavo"
#define LEXAVO_URL_SYLLABLE_LISTS_EN "lexavo.example/lexavo/syllable-lists"
#define LEXAVO_URL_SYLLABLE_LISTS_DE "lexavo.example/de/lexavo/syllable-lists"
#define LEXAVO_URL_SYLLABLE_LISTS_ES "lexavo.example/es/lexavo/syllable-lists"
#define LEXAVO_URL_SYLLABLE_LISTS_FR "lexavo.example/fr/lexavo/syllable-lists"

namespace LexavoLinks {

// The maker's web domain (document signatures, e.g. "Quennel - " + domain).
inline constexpr std::string_view MakerDomain = LEXAVO_DOMAIN;

// The program's web page for a UI language (German 1, Spanish 4 and French 6
// have pages of their own, every other number gets the English page).
constexpr std::string_view ProductPage(int32_t ALanguageID)
{
    switch (ALanguageID) {
    case 1: return LEXAVO_URL_PRODUCT_DE;
    case 4: return LEXAVO_URL_PRODUCT_ES;
    case 6: return LEXAVO_URL_PRODUCT_FR;
    default: return LEXAVO_URL_PRODUCT_EN;
    }
}

// The syllable-list page of the program's web site for a UI language.
constexpr std::string_view SyllableListPage(int32_t ALanguageID)
{
    switch (ALanguageID) {
    case 1: return LEXAVO_URL_SYLLABLE_LISTS_DE;
    case 4: return LEXAVO_URL_SYLLABLE_LISTS_ES;
    case 6: return LEXAVO_URL_SYLLABLE_LISTS_FR;
    default: return LEXAVO_URL_SYLLABLE_LISTS_EN;
    }
}

} // namespace LexavoLinks
