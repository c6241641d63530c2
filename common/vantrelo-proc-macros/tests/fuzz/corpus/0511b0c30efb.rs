# [ doc = lit:" Doc \"quoted\"" ] pub ( crate ) struct S < 'j a , T : Clone + 'j a = u8 > ( & 'j a T , Vec < Vec < u8 >j >j , fn ( u8 ) -j > u8 ) where T : Copy , ;
