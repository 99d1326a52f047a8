/*
 * Puts the texts of the current language into a file list: column captions, filter names,
 * messages, category names and status texts. Fixed tables tie a column type, text position or
 * category to entry numbers of the string table, which E looks up; negative numbers mark what has
 * no entry and is filled in another way. FileListViewSprSetTexts walks these tables and writes the
 * results into the list, while the names of column categories are worked out on demand by a
 * function the widget registers in its constructor. The string table has to be loaded first: with
 * an empty one, neither FileListViewSprSetTexts nor SetLanguage changes anything.
 */
#include "FileListViewSpr.h"

#include <algorithm>

#include "ZelFileExtensions.h"

namespace {

// Gets real entry numbers only: the callers sort out the markers below zero (-1 to -4) before they
// come here.
const std::string& E(int32_t Index) { return SprResString(Index); }

// Replaces every match in place, byte for byte and case sensitive, also inside longer words
// ("words" with "word" to "ext" becomes "exts"). The search goes on behind the inserted text, so a
// To that contains From does not loop. An empty From is turned away because it would match at
// every position and never finish.
void ReplaceAll(std::string& S, const std::string& From, const std::string& To) {
  if (From.empty()) return;
  for (size_t p = S.find(From); p != std::string::npos; p = S.find(From, p + To.size())) S.replace(p, From.size(), To);
}

// Caption of a column type: one entry, an entry + " " + a second entry, or a fixed text.
struct TCaptionRow {
  TFileListViewColumnType ColumnType;
  // Read only when Fixed is null, so it may be -1 in the rows with a fixed text.
  int32_t Entry;
  int32_t Second;  // -1: none
  // Wins over the entries and is the same in every language, as for "BOM", "FPS" or "MD5".
  const char* Fixed;
};

// Each row names its column type, so the order of the rows is free. Several types may share an
// entry: 664 is the width of the image, the video and the combined columns. A type without a row,
// such as the custom columns, keeps the caption it has when the texts are set.
constexpr TCaptionRow CaptionRows[] = {
    {flvColName, 249, -1, nullptr},
    {flvColExt, 313, -1, nullptr},
    {flvColType, 250, -1, nullptr},
    {flvColSize, 254, -1, nullptr},
    {flvColDate, 120, -1, nullptr},
    {flvColPath, 257, -1, nullptr},
    {flvColFolder, 263, -1, nullptr},
    {flvColNumbering, 701, -1, nullptr},
    {flvColFileCountDirect, 11, 396, nullptr},
    {flvColFolderCountDirect, 265, 396, nullptr},
    {flvColFileCountAll, 319, -1, nullptr},
    {flvColFolderCountAll, 320, -1, nullptr},
    {flvColFolderSizeDirect, 321, 396, nullptr},
    {flvColPathLength, 322, -1, nullptr},
    {flvColFolderLevel, 323, -1, nullptr},
    {flvColFolderDeepness, 324, -1, nullptr},
    {flvColVolumeName, 327, -1, nullptr},
    {flvColDateModified, 353, -1, nullptr},
    {flvColDateAccessed, 354, -1, nullptr},
    {flvColDateCreated, 352, -1, nullptr},
    {flvColTextEncoding, 314, -1, nullptr},
    {flvColTextBOM, -1, -1, "BOM"},
    {flvColTextEncodingWithBOM, 314, -1, nullptr},
    {flvColTextLineBreakType, 136, -1, nullptr},
    {flvColTextLineCount, 140, -1, nullptr},
    {flvColTextCharCount, 420, -1, nullptr},
    {flvColTextWordCount, 425, -1, nullptr},
    {flvColTextFirstChars, 423, -1, nullptr},
    {flvColImageWidth, 664, -1, nullptr},
    {flvColImageHeight, 665, -1, nullptr},
    {flvColImageAspectRatio, 666, -1, nullptr},
    {flvColImageColorDepth, 672, -1, nullptr},
    {flvColImageColorSpace, 673, -1, nullptr},
    {flvColImageResHoriz, 675, -1, nullptr},
    {flvColImageResVert, 676, -1, nullptr},
    {flvColImageImgCount, 677, -1, nullptr},
    {flvColAudioArtist, 756, -1, nullptr},
    {flvColAudioTitle, 757, -1, nullptr},
    {flvColAudioAlbum, 758, -1, nullptr},
    {flvColAudioTrack, 759, -1, nullptr},
    {flvColAudioDiscNumber, 760, -1, nullptr},
    {flvColAudioDuration, 761, -1, nullptr},
    {flvColAudioYear, 508, -1, nullptr},
    {flvColAudioGenre, 762, -1, nullptr},
    {flvColAudioComment, 763, -1, nullptr},
    {flvColAudioSampleRate, 764, -1, nullptr},
    {flvColAudioBitRate, 765, -1, nullptr},
    {flvColAudioChannels, 766, -1, nullptr},
    {flvColVideoWidth, 664, -1, nullptr},
    {flvColVideoHeight, 665, -1, nullptr},
    {flvColVideoAspectRatio, 666, -1, nullptr},
    {flvColVideoDuration, 761, -1, nullptr},
    {flvColVideoFPS, -1, -1, "FPS"},
    {flvColVideoBitrate, 765, -1, nullptr},
    {flvColDocumentAuthor, 772, -1, nullptr},
    {flvColDocumentTitle, 757, -1, nullptr},
    {flvColDocumentPageCount, 658, -1, nullptr},
    {flvColAttributeHidden, 362, -1, nullptr},
    {flvColAttributeReadOnly, 360, -1, nullptr},
    {flvColAttributeRating, 367, -1, nullptr},
    {flvColAttributeLink, 601, -1, nullptr},
    {flvColCheckSumMD5, -1, -1, "MD5"},
    {flvColCheckSumCRC32, -1, -1, "CRC32"},
    {flvColCheckSumCRC32B, -1, -1, "CRC32B"},
    {flvColCheckSumSHA1, -1, -1, "SHA1"},
    {flvColCheckSumSHA2_224, -1, -1, "SHA224"},
    {flvColCheckSumSHA2_256, -1, -1, "SHA256"},
    {flvColCheckSumSHA2_384, -1, -1, "SHA384"},
    {flvColCheckSumSHA2_512, -1, -1, "SHA512"},
    {flvColCombinedWidth, 664, -1, nullptr},
    {flvColCombinedHeight, 665, -1, nullptr},
    {flvColCombinedAspectRatio, 666, -1, nullptr},
    {flvColCombinedDuration, 761, -1, nullptr},
    {flvColStatus, 255, -1, nullptr},
};

// Builds the caption in the language loaded now. The row {flvColFileCountDirect, 11, 396, nullptr}
// gives entry 11, a blank and entry 396; the row of flvColTextBOM gives "BOM" without a lookup.
std::string CaptionOf(const TCaptionRow& R) {
  if (R.Fixed) return R.Fixed;
  std::string s = E(R.Entry);
  // The test is for zero or more, since -1 says that there is no second entry and must not be
  // looked up.
  if (R.Second >= 0) s += " " + E(R.Second);
  return s;
}

// The entry each position of the text record takes; -1: the position keeps its text, -2: the
// empty text, -3: a filter hint, -4: a text of the list's own (FileListViewSprOwnText).
constexpr int32_t TextEntries[flvStrCount] = {
    197, 205, 235, 198, 199, 130, 131, 52,  53,  10,  11,  269, 270, 251, 252, 312, 593, 139, 140, 419,
    420, 424, 425, 291, 542, 547, 540, 8,   186, 552, 553, 554, 555, 285, 556, 557, 392, 390, 399, 5,
    373, 374, 233, 292, 279, 280, 55,  65,  66,  60,  61,  57,  58,  576, 577, 580, 96,  249, 316, 313,
    27,  310, 349, 115, -3,  -3,  370, 371, 372, 540, -2,  112, 118, 119, -1,  596, 597, 102, 202, 204,
    203, 12,  35,  74,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  636, 606, 607, 256, 272, 693, 694, 695, 696,
    697, 435, 114, 699, 698, 380, 408, 409, 609, 615, 375, -1,  594, 595, 770, 753, 616, 358, 605, -4,
    -4,  -4,  -4,
};

// The list's own texts that the string table has no entry for, by LanguageID (0 English to
// 16 Hungarian).
struct TOwnText {
  // The position in the list's texts that this row serves. It is found by this value, not by the
  // row's place in the table.
  TFileListViewStrIndex Index;
  // The place in the array is the LanguageID, so each row needs all 17 texts. A row with fewer
  // still compiles, but its last pointers are null and must not be turned into a std::string.
  const char* Texts[17];
};

// The languages stand in this order: English, German, Danish, Portuguese, Spanish, Chinese,
// French, Russian, Dutch, Italian, Japanese, Serbian, Polish, Arabic, Korean, Bulgarian,
// Hungarian. Long texts are split into neighbouring literals that the compiler joins, so only a
// comma ends a language: one left out merges two languages and moves all later ones up by one
// place. "<X>" stands for the number of files added and has to stay in each translation of a text
// that has it.
const TOwnText OwnTexts[] = {
    {flvStrImportOutOfMemory,
     {"There is not enough free memory for more files, so the import was stopped. Files added: <X>",
      "Der freie Arbeitsspeicher reicht für weitere Dateien nicht aus, daher wurde der Import angehalten. "
      "Hinzugefügte Dateien: <X>",
      "Der er ikke nok ledig hukommelse til flere filer, så importen blev stoppet. Tilføjede filer: <X>",
      "Não há memória livre suficiente para mais arquivos, por isso a importação foi "
      "interrompida. Arquivos adicionados: <X>",
      "No hay suficiente memoria libre para más archivos, por lo que se detuvo la importación. "
      "Archivos añadidos: <X>",
      "可用内存不足，无法添加更多文件，"
      "因此已停止导入。已添加的文件：<X>",
      "La mémoire libre ne suffit pas pour d'autres fichiers ; l'importation a donc été "
      "arrêtée. Fichiers ajoutés : <X>",
      "Недостаточно свободной "
      "памяти для других файлов, "
      "поэтому импорт остановлен. "
      "Добавлено файлов: <X>",
      "Er is niet genoeg vrij geheugen voor meer bestanden, daarom is het importeren gestopt. Toegevoegde "
      "bestanden: <X>",
      "La memoria libera non basta per altri file, quindi l'importazione è stata interrotta. File aggiunti: <X>",
      "空きメモリが足りないため、これ以上"
      "ファイルを追加できず、インポートを"
      "中止しました。追加したファイル: <X>",
      "Нема довољно слободне "
      "меморије за још датотека, "
      "па је увоз заустављен. "
      "Додато датотека: <X>",
      "Brak wystarczającej ilości wolnej pamięci na kolejne pliki, dlatego import został "
      "zatrzymany. Dodane pliki: <X>",
      "لا توجد ذاكرة حرة كافية "
      "لمزيد من الملفات، لذلك "
      "توقف الاستيراد. الملفات "
      "المضافة: <X>",
      "여유 메모리가 부족하여 더 이상 파일을 "
      "추가할 수 없으므로 가져오기를 중지했습니다. "
      "추가된 파일: <X>",
      "Няма достатъчно свободна "
      "памет за още файлове, "
      "затова импортирането е "
      "спряно. Добавени файлове: <X>",
      "Nincs elég szabad memória további fájlokhoz, ezért az importálás leállt. "
      "Hozzáadott fájlok: <X>"}},
    {flvStrSearchOutOfMemory,
     {"There is not enough free memory for more files, so the folder search was stopped. Files added: <X>",
      "Der freie Arbeitsspeicher reicht für weitere Dateien nicht aus, daher wurde die Ordnersuche angehalten. "
      "Hinzugefügte Dateien: <X>",
      "Der er ikke nok ledig hukommelse til flere filer, så mappesøgningen blev stoppet. Tilføjede filer: <X>",
      "Não há memória livre suficiente para mais arquivos, por isso a pesquisa na pasta foi interrompida. "
      "Arquivos adicionados: <X>",
      "No hay suficiente memoria libre para más archivos, por lo que se detuvo la búsqueda en la carpeta. "
      "Archivos añadidos: <X>",
      "可用内存不足，无法添加更多文件，"
      "因此已停止文件夹搜索。已添加的文件：<X>",
      "La mémoire libre ne suffit pas pour d'autres fichiers ; la recherche dans le dossier a donc été "
      "arrêtée. Fichiers ajoutés : <X>",
      "Недостаточно свободной "
      "памяти для других файлов, "
      "поэтому поиск в папке остановлен. "
      "Добавлено файлов: <X>",
      "Er is niet genoeg vrij geheugen voor meer bestanden, daarom is het zoeken in de map gestopt. "
      "Toegevoegde bestanden: <X>",
      "La memoria libera non basta per altri file, quindi la ricerca nella cartella è stata interrotta. "
      "File aggiunti: <X>",
      "空きメモリが足りないため、これ以上"
      "ファイルを追加できず、フォルダーの"
      "検索を中止しました。追加したファイル: <X>",
      "Нема довољно слободне "
      "меморије за још датотека, "
      "па је претрага фасцикле заустављена. "
      "Додато датотека: <X>",
      "Brak wystarczającej ilości wolnej pamięci na kolejne pliki, dlatego wyszukiwanie w folderze "
      "zostało zatrzymane. Dodane pliki: <X>",
      "لا توجد ذاكرة حرة كافية "
      "لمزيد من الملفات، لذلك "
      "توقف البحث في المجلد. الملفات "
      "المضافة: <X>",
      "여유 메모리가 부족하여 더 이상 파일을 "
      "추가할 수 없으므로 폴더 검색을 중지했습니다. "
      "추가된 파일: <X>",
      "Няма достатъчно свободна "
      "памет за още файлове, "
      "затова търсенето в папката е "
      "спряно. Добавени файлове: <X>",
      "Nincs elég szabad memória további fájlokhoz, ezért a mappakeresés leállt. "
      "Hozzáadott fájlok: <X>"}},
    {flvStrListBusy,
     {"A folder search or an import is still running in this list. Please wait until it has finished or cancel "
      "it.",
      "In dieser Liste läuft noch eine Ordnersuche oder ein Import. Bitte warten Sie, bis sie beendet ist, oder "
      "brechen Sie sie ab.",
      "En mappesøgning eller en import kører stadig i denne liste. Vent, til den er færdig, eller annuller den.",
      "Uma pesquisa em pasta ou uma importação ainda está em andamento nesta lista. Aguarde até que termine ou "
      "cancele-a.",
      "Todavía se está realizando una búsqueda en carpetas o una importación en esta lista. Espere a que "
      "termine o cancélela.",
      "此列表中仍在进行文件夹搜索或导入。"
      "请等待其完成或将其取消。",
      "Une recherche de dossier ou une importation est encore en cours dans cette liste. Veuillez attendre "
      "qu'elle soit terminée ou l'annuler.",
      "В этом списке ещё выполняется "
      "поиск в папке или импорт. "
      "Дождитесь его завершения или отмените его.",
      "In deze lijst loopt nog een zoekactie in een map of een import. Wacht tot deze klaar is of annuleer "
      "deze.",
      "In questo elenco è ancora in corso una ricerca nelle cartelle o un'importazione. Attendere che finisca "
      "o annullarla.",
      "このリストではフォルダーの検索または"
      "インポートがまだ実行中です。終了するまで"
      "待つか、キャンセルしてください。",
      "У овој листи још увек траје "
      "претрага фасцикле или увоз. "
      "Сачекајте да се заврши или га откажите.",
      "Na tej liście nadal trwa wyszukiwanie w folderze lub import. Poczekaj na jego zakończenie lub anuluj "
      "go.",
      "لا يزال البحث في مجلد أو "
      "الاستيراد جاريًا في هذه القائمة. "
      "يرجى الانتظار حتى ينتهي أو إلغاؤه.",
      "이 목록에서 폴더 검색 또는 가져오기가 "
      "아직 진행 중입니다. 끝날 때까지 기다리거나 "
      "취소하십시오.",
      "В този списък все още тече "
      "търсене в папка или импортиране. "
      "Изчакайте да приключи или го отменете.",
      "Ebben a listában még fut egy mappakeresés vagy importálás. Várja meg, amíg befejeződik, vagy "
      "szakítsa meg."}},
    {flvStrAddOutOfMemory,
     {"There is not enough free memory for more files, so adding the files was stopped. Files added: <X>",
      "Der freie Arbeitsspeicher reicht für weitere Dateien nicht aus, daher wurde das Hinzufügen der Dateien "
      "angehalten. Hinzugefügte Dateien: <X>",
      "Der er ikke nok ledig hukommelse til flere filer, så tilføjelsen af filerne blev stoppet. Tilføjede "
      "filer: <X>",
      "Não há memória livre suficiente para mais arquivos, por isso a adição dos arquivos foi interrompida. "
      "Arquivos adicionados: <X>",
      "No hay suficiente memoria libre para más archivos, por lo que se detuvo la adición de los archivos. "
      "Archivos añadidos: <X>",
      "可用内存不足，无法添加更多文件，"
      "因此已停止添加文件。已添加的文件：<X>",
      "La mémoire libre ne suffit pas pour d'autres fichiers ; l'ajout des fichiers a donc été arrêté. "
      "Fichiers ajoutés : <X>",
      "Недостаточно свободной "
      "памяти для других файлов, "
      "поэтому добавление файлов остановлено. "
      "Добавлено файлов: <X>",
      "Er is niet genoeg vrij geheugen voor meer bestanden, daarom is het toevoegen van de bestanden gestopt. "
      "Toegevoegde bestanden: <X>",
      "La memoria libera non basta per altri file, quindi l'aggiunta dei file è stata interrotta. "
      "File aggiunti: <X>",
      "空きメモリが足りないため、これ以上"
      "ファイルを追加できず、ファイルの"
      "追加を中止しました。追加したファイル: <X>",
      "Нема довољно слободне "
      "меморије за још датотека, "
      "па је додавање датотека заустављено. "
      "Додато датотека: <X>",
      "Brak wystarczającej ilości wolnej pamięci na kolejne pliki, dlatego dodawanie plików zostało "
      "zatrzymane. Dodane pliki: <X>",
      "لا توجد ذاكرة حرة كافية "
      "لمزيد من الملفات، لذلك "
      "توقفت إضافة الملفات. الملفات "
      "المضافة: <X>",
      "여유 메모리가 부족하여 더 이상 파일을 "
      "추가할 수 없으므로 파일 추가를 중지했습니다. "
      "추가된 파일: <X>",
      "Няма достатъчно свободна "
      "памет за още файлове, "
      "затова добавянето на файловете е "
      "спряно. Добавени файлове: <X>",
      "Nincs elég szabad memória további fájlokhoz, ezért a fájlok hozzáadása leállt. "
      "Hozzáadott fájlok: <X>"}},
};

}  // namespace

// Looks the row up by its index and returns the text as it stands in the table, with "<X>" still
// in it for the caller to fill. A LanguageID outside 0 to 16, such as -1 or 17, takes the English
// text. The bound 17 has to change together with the size of TOwnText::Texts.
std::string FileListViewSprOwnText(TFileListViewStrIndex Index, int32_t LanguageID) {
  for (const TOwnText& t : OwnTexts)
    if (t.Index == Index) return t.Texts[LanguageID >= 0 && LanguageID < 17 ? LanguageID : 0];
  // An index without a row gives the empty text, so a position marked -4 in TextEntries needs a
  // row in OwnTexts or it ends up blank.
  return std::string();
}

namespace {

// The names of one file category: entry numbers, or fixed texts that go before them where they are
// not null.
struct TCategoryNameRow {
  int32_t Singular;
  int32_t Plural;
  const char* FixedSingular;
  const char* FixedPlural;
};

// The row's place is the category's number, so the rows have to follow the numbering of the
// categories: category 2 has entry 614 for one and 615 for several. If FileCategoryCount grows
// without a new row here, the missing row is filled with zeros and its name is looked up as entry
// 0. The last row has the same entry for both forms.
constexpr TCategoryNameRow CategoryNameRows[FileCategoryCount] = {
    {263, 265, nullptr, nullptr}, {593, 595, nullptr, nullptr}, {614, 615, nullptr, nullptr},
    {752, 753, nullptr, nullptr}, {769, 770, nullptr, nullptr}, {608, 609, nullptr, nullptr},
    {610, 611, nullptr, nullptr}, {603, 600, nullptr, nullptr}, {619, 620, nullptr, nullptr},
    {365, 366, nullptr, nullptr}, {612, 613, nullptr, nullptr}, {-1, -1, "Playlist", "Playlists"},
    {-1, -1, "Source Code", "Source Codes"}, {691, 691, nullptr, nullptr},
};

}  // namespace

// Name is left as it was for a category outside 0 to FileCategoryCount - 1, so a caller can put a
// default in it before the call.
void FileListViewSprCategoryName(int32_t Category, bool Plural, std::string& Name) {
  if (Category < 0 || Category >= FileCategoryCount) return;
  const TCategoryNameRow& r = CategoryNameRows[Category];
  const char* fixed = Plural ? r.FixedPlural : r.FixedSingular;
  // The fixed text is tested first because its row holds -1 for the entries. Category 11 in the
  // plural gives "Playlists" in every language, category 5 gives entry 609.
  Name = fixed ? std::string(fixed) : E(Plural ? r.Plural : r.Singular);
}

// Makes the hint of the name filter from entries 98 and 101, one line each, and turns it into the
// hint of the extension filter by exchanging words. LanguageID has to be the language the string
// table is loaded in: the entries come from the table, and the number only chooses which words to
// exchange.
std::string FileListViewSprFilterHint(bool Extension, int32_t LanguageID) {
  // Copies, because ReplaceAll changes its argument and the string table has to keep its "<X>" for
  // later calls.
  std::string first = E(98);
  std::string second = E(101);
  ReplaceAll(first, "<X>", "/");
  ReplaceAll(second, "<X>", "/");
  std::string s = first + "\r\n" + second;
  if (!Extension) return s;
  // The numbers are those of OwnTexts: English, German, Spanish and French. The searched words
  // have to match the wording of entries 98 and 101 in that language; when an entry is reworded,
  // the exchange finds nothing and the name filter's wording stays, without any error. The other
  // languages show the same hint for both filters.
  switch (LanguageID) {
    case 0: ReplaceAll(s, "terms", "extensions"); ReplaceAll(s, "word", "ext"); break;
    case 1: ReplaceAll(s, "Begriffe", "Dateiendungen"); ReplaceAll(s, "wort", "ext"); break;
    case 4: ReplaceAll(s, "términos", "extensiones"); ReplaceAll(s, "palabra", "ext"); break;
    case 6: ReplaceAll(s, "termes", "extensions"); ReplaceAll(s, "mot", "ext"); break;
    default: break;
  }
  return s;
}

// Gives the category a column type belongs to. Single types are sorted out by the switch, whole
// groups by the ranges after it. Unlike FileListViewSprCategoryName, this sets Result on every
// path, so unknown types get a text too.
void FileListViewSprColumnCategoryName(TFileListViewColumnType ColumnType, std::string& Result) {
  const int32_t t = int32_t(ColumnType);
  // Joins the name of a kind of file with entry 348: property(614) is entry 614, a blank and entry
  // 348.
  auto property = [](int32_t Entry) { return E(Entry) + " " + E(348); };
  switch (t) {
    case flvColName: case flvColExt: case flvColPath: case flvColPathLength: Result = E(305); return;
    case flvColType: case flvColSize: Result = E(309); return;
    case flvColDate: case flvColDateModified: case flvColDateAccessed: case flvColDateCreated: Result = E(308); return;
    case flvColFolder: case flvColFileCountDirect: case flvColFolderCountDirect: case flvColFileCountAll:
    case flvColFolderCountAll: case flvColFolderSizeDirect: case flvColFolderLevel: case flvColFolderDeepness:
      Result = E(263);
      return;
    case flvColNumbering: Result = E(15); return;
    case flvColVolumeName: Result = E(326); return;
    case flvColStatus: Result = E(255); return;
    default: break;
  }
  // The ranges include both ends and rest on the order of the enum: a new type placed between
  // flvColImageWidth and flvColImageImgCount counts as an image column without a change here,
  // while one placed outside all ranges falls to entry 248. Moving a first or last type of a group
  // within the enum changes what its range covers.
  if (t >= flvColTextEncoding && t <= flvColTextFirstChars) Result = property(594);
  else if (t >= flvColImageWidth && t <= flvColImageImgCount) Result = property(614);
  else if (t >= flvColAudioArtist && t <= flvColAudioChannels) Result = property(754);
  else if (t >= flvColVideoWidth && t <= flvColVideoBitrate) Result = property(769);
  else if (t >= flvColDocumentAuthor && t <= flvColDocumentPageCount) Result = property(608);
  else if (t >= flvColAttributeHidden && t <= flvColAttributeLink) Result = E(356);
  else if (t >= flvColCheckSumMD5 && t <= flvColCheckSumSHA2_512) Result = E(376);
  else if (t >= flvColCustomStr && t <= flvColCustomDynamicContent) Result = E(679);
  else Result = E(248);  // the combined columns, none, flvColMax and anything else
}

// Overwrites the texts in the list with those of the loaded language and can be called again after
// each change of language. It needs only the list's core, not the widget; what belongs to the
// widget is done in SetLanguage.
void FileListViewSprSetTexts(TFileListViewCore& List) {
  // Without loaded strings the list keeps the texts it has instead of getting lookups from an
  // empty table.
  if (SprResStrings.empty()) return;
  // Stays set over all the changes below and is cleared just before the one UpdateColumns call at
  // the end. A return added in between would have to clear it too.
  List.ColumnUpdateLock = true;

  for (const TCaptionRow& r : CaptionRows) {
    const std::string caption = CaptionOf(r);
    List.SetColumnCaption(r.ColumnType, caption);
    // The export has captions of its own, indexed by the column type's value. Both are set from
    // the same string so that an exported table has the headings the list shows.
    List.ExportFormat.ColumnCaptions[size_t(r.ColumnType)] = caption;
  }

  // A reference to the list's own filter object: a copy would take the texts and lose them. Apart
  // from entries 616 and 11, these are the plural entries of CategoryNameRows (609, 620, 615 and
  // so on), so when one of them changes there, it should change here as well.
  TFileExtensionFilterObj& f = List.FileExtensionFilter();
  f.StrAllFiles = E(616);
  f.StrDocuments = E(609);
  f.StrFiles = E(11);
  f.StrFonts = E(620);
  f.StrImages = E(615);
  f.StrVideos = E(770);
  f.StrAudioFiles = E(753);
  f.StrTextFiles = E(595);
  f.StrArchives = E(613);
  f.StrOthers = E(691);

  // Position i takes the entry TextEntries[i]; position 0, for example, gets entry 197. The table
  // therefore has to follow the order of TFileListViewStrIndex.
  for (int32_t i = 0; i < flvStrCount; ++i) {
    const int32_t e = TextEntries[i];
    // Markers -1 and -3 match none of the branches: a -1 position keeps its text from before, and
    // the -3 positions are left for the two filter hints set after the loop.
    if (e >= 0) List.Texts.Strings[size_t(i)] = E(e);
    else if (e == -2) List.Texts.Strings[size_t(i)].clear();
    else if (e == -4) List.Texts.Strings[size_t(i)] = FileListViewSprOwnText(TFileListViewStrIndex(i), SprResLanguage);
  }
  // The hints are put together from two entries and depend on the language, so one number in
  // TextEntries cannot give them.
  List.Texts[flvStrHintNameFilter] = FileListViewSprFilterHint(false, SprResLanguage);
  List.Texts[flvStrHintExtensionFilter] = FileListViewSprFilterHint(true, SprResLanguage);

  // The names are written straight into the list's two arrays, which need room for
  // FileCategoryCount names each. Every c is in range, so no name is left as it was.
  for (int32_t c = 0; c < FileCategoryCount; ++c) {
    FileListViewSprCategoryName(c, false, List.Texts.CategoryNames[size_t(c)]);
    FileListViewSprCategoryName(c, true, List.Texts.CategoryNamesPlural[size_t(c)]);
  }

  // Works on a copy of entry 164 and takes out every full stop, not just one at the end, because
  // the text is used below as the second half of a status text, after " - ".
  std::string notFound = E(164);
  // std::remove only moves the characters to keep to the front and returns their new end; erase
  // then cuts off what is left behind it.
  notFound.erase(std::remove(notFound.begin(), notFound.end(), '.'), notFound.end());
  // The whole list is replaced, and a text is known only by its place: 0 is entry 246, 6 is entry
  // 8 with notFound, 8 is entry 206 with entry 168. A text inserted in the middle would move all
  // later ones, so the order has to stay in step with whatever reads StatusTexts.
  List.StatusTexts = {E(246),
                      E(353),
                      E(590),
                      E(206),
                      E(561),
                      E(8),
                      E(8) + " - " + notFound,
                      E(8) + " - " + E(157),
                      E(206) + " - " + E(168),
                      E(8) + " - " + E(159),
                      E(8) + " - " + E(160),
                      E(8) + " - " + E(161)};

  // Cleared before UpdateColumns, so that the update does not run under the lock set at the start.
  List.ColumnUpdateLock = false;
  List.UpdateColumns(true, false, false);
}

// Only registers the function for the category names; no texts are set here, so SetLanguage has to
// be called once the string table is loaded. The function reads the table at each call, so the
// category names follow a change of language without being stored in the list.
TFileListViewSpr::TFileListViewSpr(QWidget* AOwner) : TFileListView(AOwner) {
  ColumnCategoryNameProc = &FileListViewSprColumnCategoryName;
}

// To be called after the string table is loaded, and again whenever another language is loaded
// into it.
void TFileListViewSpr::SetLanguage() {
  // FileListViewSprSetTexts makes the same check, but its return would not keep the two calls
  // after it from running with an empty table.
  if (SprResStrings.empty()) return;
  FileListViewSprSetTexts(*this);
  // The custom items and the menu captions belong to the widget, so FileListViewSprSetTexts, which
  // knows only the core, cannot reach them; leaving out these two calls would leave them as they
  // were before the change of language.
  FileListViewSprCaptionCustomItems(PopUpCustomItems);
  UpdatePopupMenuCaptions();
}
