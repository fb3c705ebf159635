! Reads records of mixed types until the end of the file, counting the records that do not
! read as an integer, a real, a logical, a quoted string and a complex value.
program mixed
  implicit none
  integer :: n, ios, good, bad
  real :: r
  logical :: flag
  character(len=10) :: word
  complex :: z

  good = 0
  bad = 0
  open(3, file='mixed.dat', status='OLD')
  do
    read(3, *, iostat=ios, end=90) n, r, flag, word, z
    if (ios /= 0) then
      bad = bad + 1
      write(*, *) 'status', ios
      cycle
    end if
    good = good + 1
    write(*, *) n, r, flag, word, z
  end do
90 close(3)
  write(*, *) 'good', good, ' bad', bad
end program mixed
