! A ledger kept from run to run: INQUIRE finds whether it exists before the OPEN, new entries
! go at its end, and REWIND reads it all back. A scratch file holds the running totals.
program ledger
  implicit none
  logical :: there
  integer :: n, ios
  real :: amount, total
  character(len=12) :: item, where
  character(len=40) :: name

  inquire(file='ledger.txt', exist=there)
  if (there) then
    open(7, file='ledger.txt', status='OLD', position='APPEND')
  else
    open(7, file='ledger.txt', status='NEW')
  end if
  item = 'milk'
  write(7, '(A12, F6.2)') item, 1.20
  item = 'apples'
  write(7, '(A12, F6.2)') item, 4.05
  inquire(7, name=name, position=where)
  write(*, '(1X, A, L2, 1X, A, 1X, A)') 'existed:', there, trim(name), trim(where)

  open(8, status='SCRATCH')
  rewind(7)
  n = 0
  total = 0
  do
    read(7, '(A12, F6.2)', iostat=ios) item, amount
    if (ios /= 0) exit
    n = n + 1
    total = total + amount
    write(8, '(I3, 1X, A12, F7.2)') n, item, total
  end do
  write(*, '(1X, A, I2, A)') 'read', n, ' entries; running totals:'
  rewind(8)
  do
    read(8, '(A)', end=20) name
    write(*, '(1X, A)') trim(name)
  end do
20 close(8)
  close(7)
end program ledger
