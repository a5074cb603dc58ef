-- Calls of the small morning (needs the calls table): visit 2's HÉMATO called at 07:55 from
-- "Accueil 1" (15 minutes after registering) and recalled twice, visit 1's HÉMATO called at
-- 07:50 from "Accueil 2" and put back (19 minutes).
insert into TIRVO_APPELS (MOMENT, POSTE, COD_RECH, NUM_PAS, TYPE_PARA, NATURE) values ('2026-03-02 07:55', 'Accueil 1', '02/03/2026002', '2', 'HÉMATO', 'APPEL');
insert into TIRVO_APPELS (MOMENT, POSTE, COD_RECH, NUM_PAS, TYPE_PARA, NATURE) values ('2026-03-02 07:56', 'Accueil 1', '02/03/2026002', '2', 'HÉMATO', 'RAPPEL');
insert into TIRVO_APPELS (MOMENT, POSTE, COD_RECH, NUM_PAS, TYPE_PARA, NATURE) values ('2026-03-02 07:57', 'Accueil 1', '02/03/2026002', '2', 'HÉMATO', 'RAPPEL');
insert into TIRVO_APPELS (MOMENT, POSTE, COD_RECH, NUM_PAS, TYPE_PARA, NATURE) values ('2026-03-02 07:50', 'Accueil 2', '02/03/2026001', '1', 'HÉMATO', 'APPEL');
insert into TIRVO_APPELS (MOMENT, POSTE, COD_RECH, NUM_PAS, TYPE_PARA, NATURE) values ('2026-03-02 08:20', 'Accueil 2', '02/03/2026001', '1', 'HÉMATO', 'DEVALIDATION');
insert into TIRVO_APPELS (MOMENT, POSTE, COD_RECH, NUM_PAS, TYPE_PARA, NATURE) values ('2026-03-01 09:00', 'Accueil 2', '01/03/2026001', '1', 'HÉMATO', 'APPEL');
