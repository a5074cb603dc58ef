-- The call-list table as the registration program creates it, the sequence of its row numbers
-- and the indexes of the boards.
-- The one definition of the table: the call-list tool and the test fixtures both run this script.
create table LISTE_TIRVO (
  NUM_TIRVO integer not null primary key,
  COD_RECH varchar(13) not null,
  NUM_PAS varchar(30) not null,
  NOM_PAS varchar(30),
  PRE_PAS varchar(30),
  DAT_VIS timestamp,
  TEMP_PAS timestamp,
  SEXE_PAS char(1),
  VALIDE varchar(5),
  COLOR integer,
  TYPE_PARA varchar(30),
  COLOR_SEXE integer
);
create sequence GEN_LISTE_TIRVO;
-- The indexes the boards need: the visits of a date, and the rows of a visit. Without them every
-- board build reads the whole table.
create index LISTE_TIRVO_DAT_VIS on LISTE_TIRVO (DAT_VIS);
create index LISTE_TIRVO_COD_RECH on LISTE_TIRVO (COD_RECH);
