# lit:r##
