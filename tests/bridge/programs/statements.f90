! One case per run, chosen by the number on standard input: the error branches and status
! specifiers as the bridge maps them onto the run-time's statement calls.
program statements
  implicit none
  integer :: k, n, total, v, ios
  integer(8) :: got, huge_count
  real(8), allocatable :: big(:)
  character(len=40) :: msg
  character(len=5) :: word
  character(len=12) :: form
  character(len=4) :: grid(6)
  read(*,*) k
  select case (k)
  case (1)
    ! END=: every value of the file, then the branch.
    open(3, file='values.dat', status='OLD')
    n = 0
    total = 0
    do
      read(3, *, end=20) v
      n = n + 1
      total = total + v
    end do
20  close(3)
    write(*,*) 'count=', n, ' sum=', total
  case (2)
    ! ERR= with IOSTAT= and IOMSG=: the status and the run-time's message text.
    open(3, file='values.dat', status='OLD')
    msg = 'unchanged'
    read(3, *, err=30, iostat=ios, iomsg=msg) v
    write(*,*) 'no error'
30  write(*,*) ios
    write(*,'(1X,A)') trim(msg)
  case (3)
    ! EOR= with ADVANCE='NO' and SIZE=: a record shorter than the field.
    open(3, file='values.dat', status='OLD')
    word = '#####'
    read(3, '(A5)', advance='NO', size=got, eor=40) word
    write(*,*) 'no end of record'
40  write(*,*) 'size=', int(got), ' word=', word
  case (4)
    ! IOSTAT= alone on an OPEN that fails: no report, the status is the program's.
    open(3, file='missing.dat', status='OLD', iostat=ios)
    write(*,*) 'open ios=', ios
  case (5)
    ! An end of file with no specifier: the run-time's report names the line.
    open(3, file='values.dat', status='OLD')
    do
      read(3, *) v
    end do
  case (6)
    stop 'stopped'
  case (7)
    error stop 7
  case (8)
    ! The EXIT intrinsic's code is the process's, after the units are closed and the pause.
    write(*,*) 'exiting'
    call exit(3)
  case (9, 10)
    ! An ALLOCATE whose byte size overflows (9) or that no memory can hold (10): the
    ! run-time's allocation error.
    huge_count = huge(0_8) / (k - 8) / 2
    allocate(big(huge_count))
    write(*,*) size(big)
  case (11)
    ! One format variable, two texts in turn, each blank-padded: each statement uses its own.
    form = '(1X, I3)'
    write(*, form) 1
    form = '(1X, I5)'
    write(*, form) 2
    form = '(1X, I3)'
    write(*, form) 3
  case (12)
    ! Internal files that are array sections with gaps, written and read back.
    grid = '....'
    write(grid(1:6:2), '(I4)') 1, 2, 3
    write(*, '(1X, 6A)') grid
    read(grid(5:1:-2), '(I4)') n, total, v
    write(*, '(1X, 3I2)') n, total, v
  end select
end program statements
