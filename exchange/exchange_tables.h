#pragma once
// The tables the exchange keeps open for its whole life, and the hotel's business code that
// prefixes every key it seeks. The server window opens them when it starts and closes them when
// it goes; the actions use these cursors (and open their own for anything else).

#include <functional>
#include <string>
#include <vector>

#include "lib/data/wtable.h"

namespace exchange {

struct ExchangeTables {
  data::TableHandle F_DIZU;    // interface settings: stands on its one record
  data::TableHandle NEGOCIOS;  // properties: stands on the business of DEFMAIL
  data::TableHandle U_DIZU;    // interface users
  data::TableHandle DEFMAIL;   // site settings: stands on its one record
  data::TableHandle LOG_XML;   // requests and replies
  data::TableHandle DET_RES2;  // stays
  data::TableHandle ENC_RES;   // reservation headers
  data::TableHandle ENC_RACK;  // rate plans
  std::string Negocio;         // 15 characters, blank-padded
  // Tables the actions open for each request, held open between requests when the site asks
  // for it (KeepOpenBetweenRequests): the actions' own opens then share these tables' files and
  // index pages instead of opening them anew, in the work areas they would have without them.
  std::vector<data::KeptTable> kept_open;

  // Opens the tables of the program directory's BASES folder, each on the tag of its own name,
  // and takes the business code from DEFMAIL. A missing table or field throws data::DataError.
  void Open();
  // Opens the tables that ROOM SERVICE and GETSTATEMENT use and holds them between requests, so
  // that each request finds their files open and their index pages read. Another station cannot
  // open them exclusively (pack, reindex) while they are held.
  void KeepOpenBetweenRequests();
  // Closes every table that is open; safe to call more than once.
  void Close();
  // The storage behind the tables is gone: drops every handle without writing through it (each
  // call on it would fail), so that nothing keeps a dead file open and a later Open opens the
  // files anew.
  void Abandon();
  // The folder the tables were opened from, for messages; kept after they are closed.
  std::string folder;

 private:
  // Closes the kept tables, then the exchange's own, each with `close`.
  void CloseEach(const std::function<void(const data::TableHandle&)>& close);
};

}  // namespace exchange
