-- Two waiting patients of today for the end-to-end run: ticket 305 with two analyses, then
-- ticket 12 with one (the board is in COD_RECH order).
insert into LISTE_TIRVO values (1, 'E2E0000000001', '305', 'Dupré', 'Jérôme', cast('TODAY' as timestamp), null, 'M', null, 255, 'HÉMATO', 16436871);
insert into LISTE_TIRVO values (2, 'E2E0000000001', '305', 'Dupré', 'Jérôme', cast('TODAY' as timestamp), null, 'M', null, 65280, 'COAG', 16436871);
insert into LISTE_TIRVO values (3, 'E2E0000000002', '12', 'Noël', 'Zoé', cast('TODAY' as timestamp), null, 'F', null, 255, 'SÉROLOGIE', 12695295);
