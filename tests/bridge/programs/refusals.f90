! One statement outside what the bridge maps per run, chosen on standard input: each must
! end in a report that names it and its line.
program refusals
  implicit none
  integer :: k, n
  real(10) :: x; real(16) :: q
  logical :: there
  integer(8) :: where
  character(len=8) :: text
  namelist /values/ n, x
  n = 1
  x = 1; q = 1
  read(*,*) k
  open(3, file='scratch.dat', status='REPLACE')
  if (k == 1) inquire(file='scratch.dat', exist=there, pos=where)
  if (k == 2) inquire(3, size=where)
  if (k == 3) inquire(3, convert=text)
  if (k == 4) inquire(3, opened=there, decimal=text)
  if (k == 5) inquire(3, pending=there)
  if (k == 6) write(3, nml=values)
  if (k == 7) write(3, *) x
  if (k == 8) write(3) x
  if (k == 9) open(newunit=n, file='other.dat')
  if (k == 10) write(3, '(F5.1)', decimal='COMMA') 1.5
  if (k == 11) inquire(3, id=n, pending=there)
  if (k == 12) inquire(3, exist=there, stream=text)
  if (k == 13) write(3, *) q
  if (k == 14) write(3, *) cmplx(q, q, kind=16)
  if (k == 15) open(4, file='other.dat', asynchronous='YES')
  write(*,*) 'not refused'
end program refusals
