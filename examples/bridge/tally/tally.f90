! Counts kept in a new file: INQUIRE shows it missing before the OPEN; five counts written,
! REWIND and three read, ENDFILE cuts the rest, and a BACKSPACE re-reads the last one left.
program tally
  implicit none
  logical :: there, named
  integer :: i, count, total, unit_number
  character(len=10) :: access

  inquire(file='tally.txt', exist=there, number=unit_number)
  write(*, '(1X, A, L2, I3)') 'tally.txt exists, unit:', there, unit_number
  open(4, file='tally.txt', status='NEW')
  inquire(file='tally.txt', exist=there, number=unit_number)
  write(*, '(1X, A, L2, I3)') 'tally.txt exists, unit:', there, unit_number
  do i = 1, 5
    write(4, '(I5)') i * i
  end do
  rewind 4
  total = 0
  do i = 1, 3
    read(4, '(I5)') count
    total = total + count
  end do
  endfile 4
  rewind 4
  i = 0
  do
    read(4, '(I5)', end=10) count
    i = i + 1
  end do
10 write(*, '(1X, A, I2, A, I4)') 'records kept:', i, ', their sum:', total
  ! After the END= the unit stands after the end of file: the first BACKSPACE goes back
  ! before it, the second to the start of the last record.
  backspace 4
  backspace 4
  read(4, '(I5)') count
  write(*, '(1X, A, I4)') 'last count:', count

  ! A scratch file has no name; what it holds is read back after REWIND.
  open(9, status='SCRATCH')
  inquire(9, named=named, access=access)
  write(*, '(1X, A, L2, 1X, A)') 'scratch named:', named, trim(access)
  do i = 1, 3
    write(9, '(A, I1)') 'line ', i
  end do
  flush(9)
  rewind(9)
  do i = 1, 3
    read(9, '(A)') access
    write(*, '(1X, A)') trim(access)
  end do
end program tally
