drop table TIRVO_APPELS;
