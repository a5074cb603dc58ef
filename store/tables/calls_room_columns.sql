-- What the waiting rooms answer for each call, added to a calls table of any age: one column a
-- line, each added only where it is missing.
alter table TIRVO_APPELS add SALLE varchar(240) character set NONE;
alter table TIRVO_APPELS add VOIX varchar(8) character set NONE;
alter table TIRVO_APPELS add ETAT_SALLE varchar(12) character set NONE;
alter table TIRVO_APPELS add MOTIF_SALLE varchar(1000) character set NONE;
alter table TIRVO_APPELS add MOMENT_SALLE timestamp;
alter table TIRVO_APPELS add NOM_SALLE varchar(240) character set NONE;
alter table TIRVO_APPELS add AVANT integer;
