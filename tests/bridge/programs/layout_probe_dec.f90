! Statements compiled with -fdec, whose parameter blocks the layout test reads: OPEN's
! CARRIAGECONTROL= and SHARE=, and the flag bit -fdec sets on every transfer.
subroutine dec_statements()
  implicit none
  integer :: n
  n = 0
  open(47, carriagecontrol='FORTRAN', share='DENYRW')
  write(48, '(I3)') n
end subroutine dec_statements
