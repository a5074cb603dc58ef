drop table TIRVO_SALLES;
