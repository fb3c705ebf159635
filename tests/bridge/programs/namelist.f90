! NAMELIST through a bridge: a group of every covered type and kind written to the console
! and to a file, read back, then a table of hand-written inputs (one group each in cases.nml)
! with the values they give, and the statuses of the failures.
program namelist
  implicit none
  integer(1) :: i1 = -7
  integer(2) :: i2 = 300
  integer :: n = 3, ios, k
  real :: r = 2.5
  real(8) :: a(5) = [1d0, 2d0, 3d0, 4d0, 5d0]
  complex :: z = (1.0, -2.0)
  complex(8) :: zz = (0.5d0, 4d0)
  logical(1) :: l1 = .false.
  logical(2) :: l2 = .true.
  logical :: l = .true.
  character(len=6) :: s = "it's a"
  character(len=3) :: c(0:1) = ['ab ', '"q''']
  integer :: m(2,3)
  character(len=80) :: lines(30)
  character(len=120) :: msg
  namelist /g/ i1, i2, n, r, a, z, zz, l1, l2, l, s, c, m
  m = reshape([11, 21, 12, 22, 13, 23], [2, 3])
  write(*, nml=g)
  open(3, file='out.nml', status='replace', delim='quote')
  write(3, nml=g)
  close(3)
  call clear()
  open(3, file='out.nml', status='old')
  read(3, nml=g)
  close(3)
  call show()
  ! An internal file of records, written and read back.
  call clear()
  n = 42
  write(lines, nml=g)
  print *, lines(1)(1:4), lines(2)(1:16)
  n = 0
  read(lines, nml=g)
  print *, n
  ! The hand-written cases, one READ each.
  open(4, file='cases.nml', status='old')
  do k = 1, 8
    call clear()
    read(4, nml=g, iostat=ios)
    print *, k, ios
    call show()
  end do
  do k = 1, 3
    read(4, nml=g, iostat=ios, iomsg=msg)
    print *, ios
    print *, trim(msg)
  end do
  read(4, nml=g, end=9)
  print *, 'no end'
9 print *, 'end'
contains
  subroutine clear()
    i1 = 0; i2 = 0; n = 0; r = 0; a = 0; z = 0; zz = 0
    l1 = .false.; l2 = .false.; l = .false.; s = ' '; c = ' '; m = 0
  end subroutine
  subroutine show()
    print *, i1, i2, n, r
    print *, a
    print *, z, zz, l1, l2, l
    print *, s, '|', c(0), '|', c(1), '|'
    print *, m
  end subroutine
end program namelist
