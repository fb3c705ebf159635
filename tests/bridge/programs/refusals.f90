! One statement outside what the bridge maps per run, chosen on standard input: each must
! end in a report that names it and its line.
program refusals
  implicit none
  integer :: k, n
  real(10) :: x
  logical :: there
  namelist /values/ n
  n = 1
  x = 1
  read(*,*) k
  open(3, file='scratch.dat', status='REPLACE')
  if (k == 1) inquire(file='scratch.dat', exist=there)
  if (k == 2) rewind(3)
  if (k == 3) backspace(3)
  if (k == 4) endfile(3)
  if (k == 5) flush(3)
  if (k == 6) write(3, nml=values)
  if (k == 7) write(3, *) x
  if (k == 8) write(3) x
  if (k == 9) open(newunit=n, file='other.dat')
  if (k == 10) write(3, '(F5.1)', decimal='COMMA') 1.5
  write(*,*) 'not refused'
end program refusals
