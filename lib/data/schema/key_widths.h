#pragma once
// The widths of the values the program pads or cuts before it joins them into keys or compares
// them, which are also the widths of the fields that hold them: one value for every table and
// every caller.

namespace schema {

inline constexpr int kBusinessWidth = 15;  // every NEGOCIO; NEGOCIOS.CODIGO; DEFMAIL.NEGOCIO_H
inline constexpr int kRoomWidth = 15;      // DET_RES2.COD_ROOMS; ROOM and HAB_ORIGEN of folios
inline constexpr int kFolioWidth = 15;     // NUMERO of ENC_FOL, DET_FOL and DET_FOL2
inline constexpr int kCurrencyWidth = 2;
inline constexpr int kConsecutiveWidth = 4;  // a folio's line counter, base 36
inline constexpr int kGroupWidth = 4;        // a folio's posting group, decimal
inline constexpr int kTimeWidth = 8;         // HH:MM:SS
// A room-service order's document number, as the request gives it.
inline constexpr int kOrderDocumentWidth = 15;
// U_DIZU's user names; passwords are compared on as many characters.
inline constexpr int kInterfaceUserWidth = 10;
// USUARIOS.PASSWORD: a suite user's password is compared and stored on this width.
inline constexpr int kUserPasswordWidth = 10;

// The word index: F_TXT_S names its tables on 15 (compared with the names of opened tables),
// TXT_SRCH keys a word by table (10) and document key (15).
inline constexpr int kIndexedTableNameWidth = 15;
inline constexpr int kIndexTableWidth = 10;
inline constexpr int kIndexDocumentWidth = 15;

// Widths the program leaves to us, one value for every table that holds the domain.
inline constexpr int kReservationWidth = 10;
inline constexpr int kRoomLineWidth = 5;
inline constexpr int kTransactionWidth = 6;
inline constexpr int kRatePlanWidth = 6;
inline constexpr int kUserAbbreviationWidth = 4;
inline constexpr int kInfoUserWidth = 80;

}  // namespace schema
