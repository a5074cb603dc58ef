create table TIRVO_SALLES (
  NOM varchar(240) character set NONE not null primary key,
  VU timestamp,
  ATTENTE integer
);
