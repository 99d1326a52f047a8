// ZIP archives made by libzip, for tests of our readers: an archive written by another
// program than our own writer.
#pragma once

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

// Builds an archive of the (name, content) entries, each deflated by libzip, in their
// order, into Archive. False when libzip refuses (two entries of one name, among others).
inline bool LibzipArchive(const std::vector<std::pair<std::string, std::string>>& Entries, std::string& Archive) {
  Archive.clear();
  zip_error_t Err;
  zip_error_init(&Err);
  zip_source_t* Out = zip_source_buffer_create(nullptr, 0, 0, &Err);
  zip_t* Za = Out ? zip_open_from_source(Out, ZIP_TRUNCATE, &Err) : nullptr;
  zip_error_fini(&Err);
  if (!Za) {
    if (Out) zip_source_free(Out);
    return false;
  }
  zip_source_keep(Out);  // the archive's bytes stay readable after zip_close
  bool Ok = true;
  for (const auto& [Name, Content] : Entries) {
    zip_source_t* S = zip_source_buffer(Za, Content.data(), Content.size(), 0);
    const zip_int64_t Idx = S ? zip_file_add(Za, Name.c_str(), S, ZIP_FL_ENC_UTF_8) : -1;
    if (Idx < 0) {
      if (S) zip_source_free(S);
      Ok = false;
      break;
    }
    zip_set_file_compression(Za, static_cast<zip_uint64_t>(Idx), ZIP_CM_DEFLATE, 6);
  }
  if (!Ok || zip_close(Za) < 0) {
    zip_discard(Za);
    zip_source_free(Out);
    return false;
  }
  Ok = false;
  if (zip_source_open(Out) == 0) {
    zip_stat_t St;
    zip_stat_init(&St);
    if (zip_source_stat(Out, &St) == 0 && (St.valid & ZIP_STAT_SIZE)) {
      Archive.resize(St.size);
      Ok = (St.size ? zip_source_read(Out, Archive.data(), St.size) : 0) == static_cast<zip_int64_t>(St.size);
    }
    zip_source_close(Out);
  }
  zip_source_free(Out);
  return Ok;
}
